// Real descriptor pairs for the line tests: a connected socket pair (UNIX or TCP on
// 127.0.0.1) and a pseudo-terminal, closed when the test ends.
#pragma once
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <pty.h>
#include <sys/socket.h>
#include <unistd.h>

#include <csignal>
#include <string>

// As in the door (host::installSignalHandlers): a write to a caller who is gone is EPIPE, not death.
inline const bool kSigpipeIgnored = (std::signal(SIGPIPE, SIG_IGN), true);

struct FdPair {
    int door = -1, caller = -1;
    FdPair() = default;
    FdPair(const FdPair&) = delete;
    FdPair& operator=(const FdPair&) = delete;
    ~FdPair() {
        if (door >= 0) close(door);
        if (caller >= 0) close(caller);
    }
    // Hands the door's end to something that closes it itself.
    int releaseDoor() {
        const int fd = door;
        door = -1;
        return fd;
    }
};

// SOCK_SEQPACKET keeps each send a record of its own, so the caller can count them.
inline void unixPair(FdPair& p, int type = SOCK_STREAM) {
    int sv[2];
    if (socketpair(AF_UNIX, type | SOCK_CLOEXEC, 0, sv) == 0) {
        p.door = sv[0];
        p.caller = sv[1];
    }
}

inline void tcpPair(FdPair& p) {
    const int listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    if (bind(listener, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 && listen(listener, 1) == 0 &&
        getsockname(listener, reinterpret_cast<sockaddr*>(&a), &len) == 0) {
        p.caller = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (connect(p.caller, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0) p.door = accept(listener, nullptr, nullptr);
    }
    close(listener);
}

// Clears close-on-exec, as on a descriptor a BBS hands to the door; gives the descriptor back.
inline int inherited(int fd) {
    fcntl(fd, F_SETFD, 0);
    return fd;
}

// door = the slave (the door's serial line), caller = the master.
inline std::string ptyPair(FdPair& p) {
    char name[128] = {};
    if (openpty(&p.caller, &p.door, name, nullptr, nullptr) != 0) return "";
    return name;
}

// Everything the caller's end receives within `ms` of quiet.
inline std::string drain(int fd, int ms = 100) {
    std::string got;
    char buf[65536];
    for (;;) {
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, ms) <= 0) break;
        const ssize_t n = read(fd, buf, sizeof buf);
        if (n <= 0) break;
        got.append(buf, static_cast<size_t>(n));
    }
    return got;
}

inline void put(int fd, const std::string& bytes) {
    size_t off = 0;
    while (off < bytes.size()) {
        const ssize_t n = write(fd, bytes.data() + off, bytes.size() - off);
        if (n <= 0) break;
        off += static_cast<size_t>(n);
    }
}
