#include "host/line_socket.h"

#include <libtelnet.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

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
        afterCr = c == '\r';
        if (decoded.size() < kDecodedMax) decoded.push_back(c);
    }
}

// Debian's libtelnet is built with zlib and starts inflating after IAC SB COMPRESS2 IAC SE
// whether or not compression was negotiated, so a caller could make a few bytes into
// megabytes. The door takes no subnegotiation at all: they are cut out here and libtelnet
// never sees one. An IAC is held back until its command byte is known, across reads too.
size_t SocketLine::dropSubnegotiations(const uint8_t* in, size_t size, uint8_t* out) {
    size_t n = 0;
    for (size_t i = 0; i < size; ++i) {
        const uint8_t b = in[i];
        switch (frame) {
        case Frame::Data:
            if (b == TELNET_IAC) frame = Frame::Iac;
            else out[n++] = b;
            break;
        case Frame::SubIac:
            if (b == TELNET_SE) { frame = Frame::Data; break; }
            if (b == TELNET_IAC) { frame = Frame::Sub; break; }
            // Any other command ends the subnegotiation and counts as a command itself.
            [[fallthrough]];
        case Frame::Iac:
            if (b == TELNET_SB) { frame = Frame::Sub; break; }
            out[n++] = TELNET_IAC;
            out[n++] = b;
            frame = b >= TELNET_WILL && b <= TELNET_DONT ? Frame::Option : Frame::Data;
            break;
        case Frame::Option:
            out[n++] = b;
            frame = Frame::Data;
            break;
        case Frame::Sub:
            if (b == TELNET_IAC) frame = Frame::SubIac;
            break;
        }
    }
    return n;
}

size_t SocketLine::takeDecoded(uint8_t* buf, size_t max) {
    const size_t n = std::min(max, decoded.size());
    std::copy_n(decoded.begin(), n, buf);
    decoded.erase(0, n);
    return n;
}

size_t SocketLine::receive(uint8_t* buf, size_t max) {
    // Keys left from an earlier read go first; the socket is read only when none are left, so
    // the door never holds more than one read's keys whatever the decoder makes of them.
    size_t total = takeDecoded(buf, max);
    while (total < max && decoded.empty() && !io.dead) {
        const size_t want = std::min(max - total, sizeof raw);
        const size_t n = io.readSome(raw, want);
        if (n == 0) break;
        const size_t kept = dropSubnegotiations(raw, n, plain);
        telnet_recv(telnet, reinterpret_cast<const char*>(plain), kept);
        total += takeDecoded(buf + total, max - total);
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
