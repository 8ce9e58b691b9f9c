#include "host/watch_server.h"

#include <fcntl.h>
#include <sys/epoll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/timerfd.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <ctime>

#include "host/clock.h"
#include "host/machine.h"
#include "host/watch_protocol.h"

namespace host {

namespace {

constexpr int kRequestsPerWake = 64;  // a flood of keys cannot keep the door from its work
constexpr int kAcceptsPerWake = 8;

// What a fatal-signal handler needs to remove the socket: filled when the socket is made.
struct EmergencyState {
    int dirFd = -1;
    char name[64] = {};
    dev_t dev = 0;
    ino_t ino = 0;
    volatile sig_atomic_t armed = 0;
};
EmergencyState gEmergency;

// Removes the socket if it is still the one this door made. Async-signal-safe.
void removeSocket(int dirFd, const char* name, dev_t dev, ino_t ino) {
    struct stat st{};
    if (fstatat(dirFd, name, &st, AT_SYMLINK_NOFOLLOW) == 0 && st.st_dev == dev && st.st_ino == ino)
        unlinkat(dirFd, name, 0);
}

void emergencyRemove() {
    if (!gEmergency.armed) return;
    gEmergency.armed = 0;
    removeSocket(gEmergency.dirFd, gEmergency.name, gEmergency.dev, gEmergency.ino);
}

bool addressOf(std::string_view name, sockaddr_un& a) {
    a = sockaddr_un{};
    a.sun_family = AF_UNIX;
    if (name.empty() || name.size() >= sizeof a.sun_path) return false;
    std::memcpy(a.sun_path, name.data(), name.size());
    return true;
}

// True when a door answers on the socket (it is alive); a socket nobody listens on is stale.
bool answers(const sockaddr_un& a) {
    const int probe = socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0);
    if (probe < 0) return false;
    const bool live = connect(probe, reinterpret_cast<const sockaddr*>(&a), sizeof a) == 0;
    ::close(probe);
    return live;
}

// The system's own clock, whatever clock the door was given: the attach timer is a timerfd.
int64_t monotonicMs() { return systemClock().steadyMs(); }

}  // namespace

int WatchServer::open(std::string_view socketName, int node, std::string_view callerName) {
    close();
    sockaddr_un a;
    if (socketName.size() >= sizeof gEmergency.name || !addressOf(socketName, a)) return ENAMETOOLONG;
    struct stat st{};
    if (lstat(a.sun_path, &st) == 0) {
        if (!S_ISSOCK(st.st_mode)) return EEXIST;
        if (answers(a)) return EADDRINUSE;
        unlink(a.sun_path);  // left by a door that has gone
    }
    dirFd = ::open(".", O_PATH | O_DIRECTORY | O_CLOEXEC);
    listenFd = socket(AF_UNIX, SOCK_SEQPACKET | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    epollFd = epoll_create1(EPOLL_CLOEXEC);
    if (dirFd < 0 || listenFd < 0 || epollFd < 0) {
        const int err = errno;
        close();
        return err;
    }
    // Made 0600 from the start: there is no moment in which another user could connect.
    const mode_t mask = umask(0177);
    const bool bound = bind(listenFd, reinterpret_cast<const sockaddr*>(&a), sizeof a) == 0;
    umask(mask);
    if (!bound || lstat(a.sun_path, &st) != 0) {
        const int err = errno;
        close();
        return err;
    }
    name.assign(socketName);
    dev = st.st_dev;
    ino = st.st_ino;
    epoll_event ev{};
    ev.events = EPOLLIN;
    ev.data.fd = listenFd;
    epoll_event tick{};
    tick.events = EPOLLIN;
    tick.data.fd = timerFd = timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC);
    if (listen(listenFd, 8) != 0 || epoll_ctl(epollFd, EPOLL_CTL_ADD, listenFd, &ev) != 0 || timerFd < 0 ||
        epoll_ctl(epollFd, EPOLL_CTL_ADD, timerFd, &tick) != 0) {
        const int err = errno;
        close();
        return err;
    }
    gEmergency.dirFd = dirFd;
    std::memcpy(gEmergency.name, name.c_str(), name.size() + 1);
    gEmergency.dev = dev;
    gEmergency.ino = ino;
    gEmergency.armed = 1;
    setEmergencyCleanup(&emergencyRemove);
    hello = watchHello(node, callerName);
    sent.reset();
    return 0;
}

void WatchServer::close() {
    for (Watcher& w : watchers)
        if (w.fd >= 0) ::close(w.fd);
    watchers.clear();
    if (listenFd >= 0) {
        gEmergency.armed = 0;
        setEmergencyCleanup(nullptr);
        removeSocket(dirFd, name.c_str(), dev, ino);
        ::close(listenFd);
    }
    if (epollFd >= 0) ::close(epollFd);
    if (dirFd >= 0) ::close(dirFd);
    if (timerFd >= 0) ::close(timerFd);
    listenFd = epollFd = dirFd = timerFd = -1;
    name.clear();
}

bool WatchServer::watched() const {
    return std::any_of(watchers.begin(), watchers.end(), [](const Watcher& w) { return w.attached; });
}

void WatchServer::serve(const TextScreen& screen, KeyQueue& keys) {
    if (epollFd < 0) return;
    epoll_event events[kMaxWatchers + 2];
    const int n = epoll_wait(epollFd, events, static_cast<int>(kMaxWatchers + 2), 0);
    bool newcomer = false, silent = false;
    for (int i = 0; i < n; ++i) {
        if (events[i].data.fd == listenFd) {
            newcomer = true;  // after the watchers: a descriptor closed here may come back there
            continue;
        }
        if (events[i].data.fd == timerFd) {
            uint64_t ticks = 0;
            (void)!::read(timerFd, &ticks, sizeof ticks);
            silent = true;
            continue;
        }
        for (size_t k = 0; k < watchers.size(); ++k) {
            Watcher& w = watchers[k];
            if (w.fd != events[i].data.fd) continue;
            if ((events[i].events & EPOLLOUT) && w.behind) {
                setBehind(w, false);
                attach(w, screen);
            }
            if (w.fd >= 0 && (events[i].events & (EPOLLIN | EPOLLHUP | EPOLLERR))) read(k, screen, keys);
        }
    }
    dropMarked();
    if (silent) dropSilent();
    if (newcomer) accept();
}

void WatchServer::dropSilent() {
    const int64_t now = monotonicMs();
    int64_t next = -1;  // the earliest time still to come
    for (Watcher& w : watchers) {
        if (w.attached || w.fd < 0) continue;
        const int64_t due = w.since + attachWithinMs;
        if (due <= now) {
            ::close(w.fd);
            w.fd = -1;
        } else if (next < 0 || due < next) {
            next = due;
        }
    }
    dropMarked();
    itimerspec t{};
    if (next >= 0) {
        const int64_t ms = std::max<int64_t>(next - now, 1);
        t.it_value.tv_sec = static_cast<time_t>(ms / 1000);
        t.it_value.tv_nsec = static_cast<long>(ms % 1000) * 1000000L;
    }
    timerfd_settime(timerFd, 0, &t, nullptr);
}

void WatchServer::accept() {
    for (int i = 0; i < kAcceptsPerWake; ++i) {
        const int fd = accept4(listenFd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0) {
            if (errno == ECONNABORTED || errno == EINTR) continue;
            return;
        }
        if (!peerIsOwnUserOrRoot(fd)) {
            ::close(fd);  // not a byte for a stranger
            continue;
        }
        if (watchers.size() >= kMaxWatchers) dropSilent();  // the timer may not have been served yet
        if (watchers.size() >= kMaxWatchers) {
            const std::string busy =
                watchNotice("this node already has " + std::to_string(kMaxWatchers) + " watchers");
            (void)!::send(fd, busy.data(), busy.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
            ::close(fd);
            continue;
        }
        epoll_event ev{};
        ev.events = EPOLLIN;
        ev.data.fd = fd;
        if (epoll_ctl(epollFd, EPOLL_CTL_ADD, fd, &ev) != 0) {
            ::close(fd);
            continue;
        }
        watchers.push_back(Watcher{fd, false, false, monotonicMs()});
        if (!send(watchers.back(), hello)) dropMarked();
        dropSilent();  // sets the timer for this newcomer (or an earlier one)
    }
}

void WatchServer::read(size_t index, const TextScreen& screen, KeyQueue& keys) {
    Watcher& w = watchers[index];
    // While the type-ahead buffer is full the watcher's keys wait in the socket, as the terminal's
    // wait in the terminal: a paste into chat arrives whole.
    for (int i = 0; i < kRequestsPerWake && w.fd >= 0 && !keys.full(); ++i) {
        char buf[kWatchMaxRequest + 1];
        iovec io{buf, sizeof buf};
        msghdr msg{};
        msg.msg_iov = &io;
        msg.msg_iovlen = 1;
        const ssize_t n = recvmsg(w.fd, &msg, MSG_DONTWAIT);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;
        // The end of the watch, an error, an empty or an oversized packet: that watch is over.
        if (n <= 0 || (msg.msg_flags & MSG_TRUNC) || static_cast<size_t>(n) > kWatchMaxRequest) {
            drop(index);
            return;
        }
        const WatchRequest r = readWatchRequest(std::string_view(buf, static_cast<size_t>(n)));
        if (r.kind == WatchRequest::Attach) {
            attach(w, screen);
        } else if (r.kind == WatchRequest::Key && w.attached) {
            if (r.word != kWatchShellKey) keys.push(r.word);
        } else {
            drop(index);  // a key before attaching, or anything unknown
        }
    }
}

void WatchServer::attach(Watcher& w, const TextScreen& screen) {
    catchUp(screen);
    w.attached = true;
    send(w, watchSnapshot(sent));
}

void WatchServer::present(const TextScreen& screen) {
    if (!watched() || screen.version == sent.version) return;
    catchUp(screen);
    dropMarked();
}

void WatchServer::catchUp(const TextScreen& screen) {
    if (screen.version == sent.version) return;
    bool anyone = false;
    for (const Watcher& w : watchers) anyone = anyone || (w.attached && !w.behind);
    if (anyone) {
        const std::string changes = watchChanges(sent, screen);
        if (changes.size() > 1)
            for (Watcher& w : watchers)
                if (w.fd >= 0 && w.attached && !w.behind) send(w, changes);
    }
    sent = screen;
}

bool WatchServer::send(Watcher& w, const std::string& message) {
    for (;;) {
        const ssize_t n = ::send(w.fd, message.data(), message.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
        if (n == static_cast<ssize_t>(message.size())) return true;
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) && w.attached) {
            setBehind(w, true);
            return true;
        }
        ::close(w.fd);  // marked; dropMarked takes it out of the list
        w.fd = -1;
        return false;
    }
}

void WatchServer::setBehind(Watcher& w, bool behind) {
    if (w.behind == behind) return;
    w.behind = behind;
    epoll_event ev{};
    ev.events = behind ? EPOLLIN | EPOLLOUT : EPOLLIN;
    ev.data.fd = w.fd;
    epoll_ctl(epollFd, EPOLL_CTL_MOD, w.fd, &ev);
}

void WatchServer::drop(size_t index) {
    Watcher& w = watchers[index];
    if (w.fd >= 0) ::close(w.fd);
    w.fd = -1;
}

void WatchServer::dropMarked() {
    std::erase_if(watchers, [](const Watcher& w) { return w.fd < 0; });
}

}  // namespace host
