// Starts the built door on a pseudo-terminal in a scratch copy of the sample door directory,
// as a sysop would from a terminal, for the benchmarks that measure a real process.
#pragma once
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>

#include "bench_proc.h"
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

namespace bench {

inline std::string makeDoorDir(const std::string& data) {
    char tmpl[] = "/tmp/mosscard-bench-XXXXXX";
    const std::string dir = mkdtemp(tmpl);
    std::system(("cp -r '" + data + "'/. '" + dir + "'").c_str());
    return dir;
}

struct PtyDoor {
    pid_t pid = -1;
    int master = -1;
    std::string output;
    Clock::time_point spawned, firstByte;

    void start(const std::string& binary, const std::string& dir, const char* arg1 = "LOCAL") {
        winsize ws{};
        ws.ws_row = 25;
        ws.ws_col = 80;
        spawned = Clock::now();
        pid = forkpty(&master, nullptr, nullptr, &ws);
        if (pid == 0) {
            setenv("TERM", "xterm-256color", 1);
            setenv("LANG", "C.UTF-8", 1);
            if (chdir(dir.c_str()) != 0) _exit(127);
            execl(binary.c_str(), binary.c_str(), arg1, static_cast<char*>(nullptr));
            _exit(127);
        }
        fcntl(master, F_SETFL, O_NONBLOCK);
    }

    // Reads what the door wrote for up to ms; returns false when the door has gone.
    bool pump(int ms) {
        const auto until = Clock::now() + std::chrono::milliseconds(ms);
        for (;;) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now()).count();
            if (left <= 0) return true;
            pollfd p{master, POLLIN, 0};
            if (poll(&p, 1, static_cast<int>(left)) <= 0) continue;
            char buf[4096];
            const ssize_t n = read(master, buf, sizeof buf);
            if (n <= 0) return false;
            if (output.empty()) firstByte = Clock::now();
            output.append(buf, n);
        }
    }

    // Starts `mosscard LOCAL` and waits for its log-in screen; false, with a message, if it never
    // comes.
    bool startAtLogIn(const std::string& binary, const std::string& dir) {
        start(binary, dir);
        if (waitFor("Enter Your Name", 10000)) return true;
        std::fprintf(stderr, "the door never reached its prompt\n");
        return false;
    }

    // Logs in as the sysop and answers the start-up until the board shows, status lines below.
    bool toBoard(int seconds = 30) {
        const auto end = Clock::now() + std::chrono::seconds(seconds);
        size_t answered = 0;
        while (Clock::now() < end) {
            if (!pump(300)) return false;
            if (output.find(kBoardShown) != std::string::npos) return true;
            type(startUpAnswer(output, answered));
        }
        std::fprintf(stderr, "the door never drew the board on its local screen\n");
        return false;
    }

    bool waitFor(const std::string& text, int ms) {
        const auto until = Clock::now() + std::chrono::milliseconds(ms);
        while (output.find(text) == std::string::npos) {
            if (Clock::now() > until || !pump(20)) return false;
        }
        return true;
    }

    void type(const std::string& keys) { (void)!write(master, keys.data(), keys.size()); }

    int finish() {
        int status = 0;
        for (int i = 0; i < 100; ++i) {
            pump(50);
            if (waitpid(pid, &status, WNOHANG) == pid) return status;
        }
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
        return status;
    }
};

}  // namespace bench
