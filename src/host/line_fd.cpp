#include "host/line_fd.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "host/machine.h"

namespace host {

namespace {
bool wouldBlock(int err) { return err == EAGAIN || err == EWOULDBLOCK; }
}  // namespace

size_t FdIo::readSome(uint8_t* buf, size_t max) {
    if (dead || max == 0 || inFd < 0) return 0;
    for (;;) {
        const ssize_t n = read(inFd, buf, max);
        if (n > 0) return static_cast<size_t>(n);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && wouldBlock(errno)) return 0;
        dead = true;  // 0 is the end of file; ECONNRESET, EIO (a hung-up tty) and the rest: gone
        return 0;
    }
}

bool FdIo::writeAll(const uint8_t* data, size_t length) {
    if (dead || outFd < 0) return false;
    Clock& clock = *machine.clock;
    int64_t deadline = clock.steadyMs() + stallMs;
    while (length > 0) {
        // SIGPIPE is ignored: a caller who is gone shows as EPIPE here.
        const ssize_t n = write(outFd, data, length);
        if (n > 0) {
            data += n;
            length -= static_cast<size_t>(n);
            deadline = clock.steadyMs() + stallMs;
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && !wouldBlock(errno)) {
            dead = true;
            return false;
        }
        // The caller is not reading (or the modem holds CTS down): wait for room, the deadline
        // or a request to end the call, whichever comes first.
        const int64_t left = deadline - clock.steadyMs();
        if (left <= 0) {
            dead = true;
            return false;
        }
        pollfd set[2] = {{outFd, POLLOUT, 0}, {signalFd(), POLLIN, 0}};
        const int ready = clock.pollLine(std::span(set, set[1].fd >= 0 ? 2 : 1), static_cast<int>(left));
        if (ready > 0 && (set[1].revents & POLLIN) && endRequested()) return false;
    }
    return true;
}

FdKind inheritedFdKind(int fd) {
    if (fd < 0) return FdKind::NotOpen;
    const int fdFlags = fcntl(fd, F_GETFD);
    struct stat st{};
    if (fdFlags < 0 || (fdFlags & FD_CLOEXEC) || fstat(fd, &st) != 0) return FdKind::NotOpen;
    if (S_ISREG(st.st_mode)) return FdKind::Regular;
    if (S_ISDIR(st.st_mode)) return FdKind::Directory;
    if (S_ISSOCK(st.st_mode)) return FdKind::Socket;
    if (isatty(fd)) return FdKind::Tty;
    return FdKind::Stream;  // a pipe, a FIFO, a device that is no terminal
}

void SavedFlags::makeNonBlocking(int descriptor) {
    const int f = fcntl(descriptor, F_GETFL);
    if (f < 0) return;
    fd = descriptor;
    flags = f;
    if (!(f & O_NONBLOCK)) fcntl(descriptor, F_SETFL, f | O_NONBLOCK);
}

void SavedFlags::restore() {
    if (fd >= 0 && flags >= 0) fcntl(fd, F_SETFL, flags);
    fd = -1;
    flags = -1;
}

}  // namespace host
