#include "host/line_socket.h"

#include <libtelnet.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace host {

namespace {
// What the door agrees to: it echoes and sends binary without go-aheads; it welcomes binary and
// no go-aheads from the client. Every other option is refused.
const telnet_telopt_t kOptions[] = {
    {TELNET_TELOPT_BINARY, TELNET_WILL, TELNET_DO},
    {TELNET_TELOPT_ECHO, TELNET_WILL, TELNET_DONT},
    {TELNET_TELOPT_SGA, TELNET_WILL, TELNET_DO},
    {-1, 0, 0},
};

void onEvent(telnet_t*, telnet_event_t* ev, void* user) {
    auto* line = static_cast<SocketLine*>(user);
    switch (ev->type) {
    case TELNET_EV_DATA: line->onData(ev->data.buffer, ev->data.size); break;
    case TELNET_EV_SEND: line->wire.append(ev->data.buffer, ev->data.size); break;
    default: break;  // option changes, subnegotiations and protocol warnings: nothing to do
    }
}
}  // namespace

SocketLine::SocketLine(int fd) {
    io.inFd = io.outFd = fd;
    flags.makeNonBlocking(fd);
    telnet = telnet_init(kOptions, onEvent, 0, this);
}

SocketLine::~SocketLine() {
    close();
    if (telnet) telnet_free(telnet);
}

std::unique_ptr<SocketLine> SocketLine::adopt(int fd) {
    struct stat st{};
    if (fd < 0 || fstat(fd, &st) != 0 || !S_ISSOCK(st.st_mode)) return nullptr;
    auto line = std::make_unique<SocketLine>(fd);
    if (!line->telnet) return nullptr;
    return line;
}

void SocketLine::negotiate() {
    telnet_negotiate(telnet, TELNET_WILL, TELNET_TELOPT_ECHO);
    telnet_negotiate(telnet, TELNET_WILL, TELNET_TELOPT_SGA);
    telnet_negotiate(telnet, TELNET_DO, TELNET_TELOPT_SGA);
    telnet_negotiate(telnet, TELNET_WILL, TELNET_TELOPT_BINARY);
    telnet_negotiate(telnet, TELNET_DO, TELNET_TELOPT_BINARY);
    flushWire();
}

void SocketLine::onData(const char* data, size_t size) {
    for (size_t i = 0; i < size; ++i) {
        const char c = data[i];
        if (afterCr && (c == '\0' || c == '\n')) {
            afterCr = false;
            continue;
        }
        decoded.push_back(c);
        afterCr = c == '\r';
    }
}

size_t SocketLine::receive(uint8_t* buf, size_t max) {
    // Decoding never lengthens the stream, so reading at most `max` bytes yields at most `max`
    // keys and nothing has to be kept back between calls.
    uint8_t raw[4096];
    size_t total = 0;
    while (total < max && !io.dead) {
        const size_t want = std::min(max - total, sizeof raw);
        const size_t n = io.readSome(raw, want);
        if (n == 0) break;
        decoded.clear();
        telnet_recv(telnet, reinterpret_cast<const char*>(raw), n);
        std::copy(decoded.begin(), decoded.end(), buf + total);
        total += decoded.size();
        if (n < want) break;  // the socket is empty for now
    }
    // Answers to the client's negotiation go out at once.
    if (!wire.empty()) flushWire();
    return total;
}

bool SocketLine::send(const uint8_t* data, size_t length) {
    telnet_send(telnet, reinterpret_cast<const char*>(data), length);
    return flushWire();
}

bool SocketLine::flushWire() {
    const bool ok = io.writeAll(reinterpret_cast<const uint8_t*>(wire.data()), wire.size());
    wire.clear();
    return ok;
}

void SocketLine::close() {
    // The socket belongs to the BBS as much as to the door: its flags go back as they were and
    // only the door's descriptor is closed.
    flags.restore();
    if (io.inFd >= 0) ::close(io.inFd);
    io.inFd = io.outFd = -1;
}

}  // namespace host
