#include "host/line_fd.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "host/machine.h"

namespace host {

namespace {
bool wouldBlock(int err) { return err == EAGAIN || err == EWOULDBLOCK; }
}  // namespace

size_t FdIo::readSome(uint8_t* buf, size_t max) {
    if (!held.empty()) {
        const size_t n = std::min(max, held.size());
        held.copy(reinterpret_cast<char*>(buf), n);
        held.erase(0, n);
        return n;
    }
    return readLine(buf, max);
}

size_t FdIo::readLine(uint8_t* buf, size_t max) {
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

void FdIo::holdWhatArrived() {
    uint8_t buf[kHeldMax];
    const size_t n = readLine(buf, sizeof buf);
    held.append(reinterpret_cast<const char*>(buf), std::min(n, kHeldMax - held.size()));
}

bool FdIo::writeAll(const uint8_t* data, size_t length) {
    if (dead || outFd < 0) return false;
    Clock& clock = *machine.clock;
    SignalWake wake;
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
        // Meanwhile the caller's bytes are taken as they come (see `held`).
        const bool oneFd = inFd == outFd;
        pollfd set[3] = {{outFd, static_cast<short>(POLLOUT | (oneFd ? POLLIN : 0)), 0},
                         {oneFd ? -1 : inFd, POLLIN, 0},
                         {signalFd(), POLLIN, 0}};
        if (clock.pollLine(set, static_cast<int>(left)) <= 0) continue;
        if ((set[2].revents & POLLIN) && wake.ends()) return false;
        const short inEvents = static_cast<short>(set[0].revents | set[1].revents);
        if (inEvents & (POLLIN | POLLHUP | POLLERR)) {
            holdWhatArrived();
            if (dead) return false;
        }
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
