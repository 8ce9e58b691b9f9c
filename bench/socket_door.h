// Starts the built door headless with a caller on a socket, the way a BBS node hands a telnet
// call over (a node configuration, DOOR32.SYS and --socket FD), for the benchmarks that measure
// the caller's line. The benchmark is the caller: it reads the door's bytes and types keys.
#pragma once
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "bench_proc.h"

namespace linebench {

using bench::arg;
using bench::Clock;
using bench::median;
using bench::ms;
using bench::procValue;
using bench::schedStat;
using bench::SchedStat;

// A connected TCP pair on 127.0.0.1: [0] the door's end, [1] the caller's.
inline bool tcpPair(int fds[2]) {
    const int l = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    if (bind(l, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || listen(l, 1) != 0 ||
        getsockname(l, reinterpret_cast<sockaddr*>(&a), &len) != 0)
        return false;
    fds[1] = socket(AF_INET, SOCK_STREAM, 0);
    if (connect(fds[1], reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) return false;
    fds[0] = accept(l, nullptr, nullptr);
    close(l);
    const int one = 1;
    setsockopt(fds[0], IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    setsockopt(fds[1], IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    return fds[0] >= 0;
}

inline void writeLines(const std::string& path, const std::vector<std::string>& lines) {
    std::ofstream f(path, std::ios::binary);
    for (const std::string& l : lines) f << l << "\r\n";
}

struct SocketDoor {
    pid_t pid = -1;
    int sock = -1;  // the caller's end
    std::string dir;
    std::string output;

    // Spawns `binary` in a scratch copy of `data` with the caller on a socket, under `wrapper`
    // (a program and its arguments, such as a tracer) when one is given.
    bool start(const std::string& binary, const std::string& data, const std::vector<std::string>& wrapper = {}) {
        char tmpl[] = "/tmp/mosscard-linebench-XXXXXX";
        dir = mkdtemp(tmpl);
        std::system(("cp -r '" + data + "'/. '" + dir + "'").c_str());
        int fds[2];
        if (!tcpPair(fds)) return false;
        constexpr int kDoorFd = 5;
        const std::string h = std::to_string(kDoorFd);
        writeLines(dir + "/MCARD02.CNF", {dir, "BENCH BBS", "0", "0", "STANDARD", "0", "0", "0", "Sysop",
                                        "DOOR32.SYS", "0", "0", "60", "99"});
        writeLines(dir + "/DOOR32.SYS", {"2", h, "38400", "BENCH BBS", "1", "BENCH CALLER", "BENCH CALLER",
                                         "10", "60", "1", "1"});
        pid = fork();
        if (pid == 0) {
            setsid();
            // The door holds only its own end: with the caller's end open here too, closing the
            // caller's socket would never look like a hang-up to the door.
            close(fds[1]);
            dup2(fds[0], kDoorFd);
            if (fds[0] != kDoorFd) close(fds[0]);
            const int null = open("/dev/null", O_RDWR);
            dup2(null, 0);
            dup2(null, 1);
            if (chdir(dir.c_str()) != 0) _exit(127);
            std::vector<std::string> words = wrapper;
            for (const std::string& w : {binary, std::string("MCARD02.CNF"), std::string("--socket"), h}) words.push_back(w);
            std::vector<char*> argv;
            for (std::string& w : words) argv.push_back(w.data());
            argv.push_back(nullptr);
            execvp(argv[0], argv.data());
            _exit(127);
        }
        close(fds[0]);
        sock = fds[1];
        return pid > 0;
    }

    // Reads what arrives; false after `waitMs` of quiet (or when the door hung up).
    bool pump(int waitMs) {
        pollfd p{sock, POLLIN, 0};
        if (poll(&p, 1, waitMs) <= 0) return false;
        char buf[65536];
        const ssize_t n = read(sock, buf, sizeof buf);
        if (n <= 0) return false;
        output.append(buf, static_cast<size_t>(n));
        return true;
    }
    void quiet(int ms) {
        while (pump(ms)) {
        }
    }
    void type(const std::string& keys) { (void)!write(sock, keys.data(), keys.size()); }

    // Answers the start-up's questions until the board is drawn.
    bool toBoard(int seconds = 30) {
        const auto end = Clock::now() + std::chrono::seconds(seconds);
        size_t answered = 0;
        while (Clock::now() < end) {
            quiet(200);
            if (output.find(bench::kBoardShown) != std::string::npos) return true;
            type(bench::startUpAnswer(output, answered));
        }
        return false;
    }

    void finish() {
        if (sock >= 0) close(sock);
        sock = -1;
        if (pid > 0) {
            for (int i = 0; i < 50 && waitpid(pid, nullptr, WNOHANG) == 0; ++i) usleep(20000);
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
        pid = -1;
        if (!dir.empty()) std::system(("rm -rf '" + dir + "'").c_str());
    }
};

// Starts the door on the arguments' binary and data (or the defaults) and answers the start-up
// until the board shows; false, with a message, when it never does.
inline bool startAtBoard(SocketDoor& door, int argc, char** argv, const std::vector<std::string>& wrapper = {}) {
    if (door.start(arg(argc, argv, 1, "build/mosscard"), arg(argc, argv, 2, "data"), wrapper) && door.toBoard())
        return true;
    std::fprintf(stderr, "the door never drew the board for a socket caller\n");
    door.finish();
    return false;
}

}  // namespace linebench
