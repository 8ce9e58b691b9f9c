/*
 * Resolves the host and port with getaddrinfo, then tries each address in turn with a
 * non-blocking, close-on-exec socket until one connects. When connect is still in progress,
 * finishConnect polls the socket together with the signal descriptor until the socket reports a
 * result, a shared deadline passes, or an end request arrives. A timeout or an end request stops
 * the walk through the addresses. A connected socket gets TCP_NODELAY and is handed to the caller,
 * who then owns it.
 */
#include "host/tcp_connect.h"

#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

#include "host/failure_codes.h"
#include "host/machine.h"

namespace host {

namespace {
// Waits for a non-blocking connect to finish: 0 when connected, else the error.
int finishConnect(int fd, int64_t deadline) {
    Clock& clock = *machine.clock;
    // A resize wake-up seen here is drained so it cannot end this poll repeatedly; it is raised
    // again when finishConnect returns, for the door's input wait.
    SignalWake wake;
    for (;;) {
        const int64_t left = deadline - clock.steadyMs();
        if (left <= 0) return ETIMEDOUT;
        pollfd set[2] = {{fd, POLLOUT, 0}, {signalFd(), POLLIN, 0}};
        const int ready = clock.pollLine(set, static_cast<int>(left));
        if (ready < 0 && errno != EINTR) return errno;
        // An end request is reported as EINTR, which also stops connectTcp from trying further
        // addresses.
        if (endRequested() || ((set[1].revents & POLLIN) && wake.ends())) return EINTR;
        // Any event on the socket (writable, error or hang-up) means the connect is over; SO_ERROR
        // then holds its result, 0 when connected.
        if (ready > 0 && set[0].revents != 0) {
            int err = 0;
            socklen_t len = sizeof err;
            if (getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &len) != 0) return errno;
            return err;
        }
    }
}
}  // namespace

int connectTcp(const std::string& host, uint16_t port, int timeoutMs, int& connected) {
    const std::string service = std::to_string(port);
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_NUMERICSERV;  // no name: the loopback addresses
    addrinfo* found = nullptr;
    const int gai = getaddrinfo(host.empty() ? nullptr : host.c_str(), service.c_str(), &hints, &found);
    if (gai != 0) return lookupFailure(gai);
    // One deadline covers every address, so the whole attempt waits about timeoutMs, not that much
    // per address.
    const int64_t deadline = machine.clock->steadyMs() + timeoutMs;
    int err = ECONNREFUSED;
    int fd = -1;
    for (addrinfo* a = found; a != nullptr && fd < 0; a = a->ai_next) {
        fd = socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC | SOCK_NONBLOCK, a->ai_protocol);
        if (fd < 0) {
            err = errno;
            continue;
        }
        err = connect(fd, a->ai_addr, a->ai_addrlen) == 0 ? 0 : errno;
        if (err == EINPROGRESS) err = finishConnect(fd, deadline);
        if (err != 0) {
            close(fd);
            fd = -1;
        }
        // Once the deadline has passed or the call is to end, later addresses would fail the same
        // way.
        if (err == ETIMEDOUT || err == EINTR) break;
    }
    freeaddrinfo(found);
    if (fd < 0) return err;
    const int on = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);  // every key answered at once
    connected = fd;
    return 0;
}

}  // namespace host
