// From a socket caller's key to the last byte of the door's answer (a cursor move on the board),
// beside a bare echo process on the same kind of socket, their rounds alternated so that both
// see the machine in the same state. Two ways of typing: hot, keys back to back on one pinned
// CPU (median of 400); and as a person types, 50 ms before each key so that both wake from
// idle, on every CPU (median of 41), the figure. Goal: the door within 0.01 ms of the bare echo.
#include <sched.h>

#include "socket_door.h"

namespace {
// Reads until `want` more bytes have arrived; false on a hang-up or 2 s of quiet.
bool readBytes(int fd, size_t want) {
    char buf[65536];
    while (want > 0) {
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, 2000) <= 0) return false;
        const ssize_t n = read(fd, buf, std::min(want, sizeof buf));
        if (n <= 0) return false;
        want -= static_cast<size_t>(n);
    }
    return true;
}

// A trivial echo process on its own TCP pair: the line's own answer time.
struct BareEcho {
    pid_t pid = -1;
    int sock = -1;
    bool start() {
        int fds[2];
        if (!linebench::tcpPair(fds)) return false;
        pid = fork();
        if (pid == 0) {
            close(fds[1]);
            char c;
            while (read(fds[0], &c, 1) == 1 && write(fds[0], &c, 1) == 1) {
            }
            _exit(0);
        }
        close(fds[0]);
        sock = fds[1];
        return pid > 0;
    }
    bool round(double& t) {
        const auto start = linebench::Clock::now();
        (void)!write(sock, "6", 1);
        if (!readBytes(sock, 1)) return false;
        t = linebench::ms(linebench::Clock::now() - start);
        return true;
    }
    void finish() {
        close(sock);
        waitpid(pid, nullptr, 0);
    }
};
// Door and echo rounds, alternated: each side's key-to-answer times, and its CPU per key (the
// kernel's count, its own system calls included).
struct Rounds {
    std::vector<double> door, echo;
    double doorCpuUs = 0, echoCpuUs = 0;
};

bool play(linebench::SocketDoor& door, BareEcho& bare, const size_t len[2], int count, int pauseMs, Rounds& r) {
    const auto d0 = linebench::schedStat(door.pid), e0 = linebench::schedStat(bare.pid);
    for (int i = 0; i < count; ++i) {
        const int k = i % 2;
        if (pauseMs > 0) usleep(pauseMs * 1000);
        const auto start = linebench::Clock::now();
        door.type(k == 0 ? "6" : "4");
        if (!readBytes(door.sock, len[k])) return false;
        r.door.push_back(linebench::ms(linebench::Clock::now() - start));
        if (pauseMs > 0) usleep(pauseMs * 1000);
        double e = 0;
        if (!bare.round(e)) return false;
        r.echo.push_back(e);
    }
    r.doorCpuUs = (linebench::schedStat(door.pid).cpuNs - d0.cpuNs) / 1e3 / count;
    r.echoCpuUs = (linebench::schedStat(bare.pid).cpuNs - e0.cpuNs) / 1e3 / count;
    return true;
}

void report(const char* how, const Rounds& r) {
    const double d = linebench::median(r.door), e = linebench::median(r.echo);
    std::printf("%s, median of %zu: bare echo %.4f ms, door %.4f ms; CPU per key: echo %.1f us, door %.1f us\n", how,
                r.door.size(), e, d, r.echoCpuUs, r.doorCpuUs);
    std::printf("door's answer above the bare echo, %s: %.4f ms\n", how, d - e);
}
}  // namespace

int main(int argc, char** argv) {
    constexpr int kHotRounds = 400, kTypedRounds = 41, kPauseMs = 50;
    cpu_set_t all;
    sched_getaffinity(0, sizeof all, &all);
    // Hot rounds on one CPU for the caller, the door and the echo (the children inherit it): both
    // answers then cost the same context switches, instead of one of them paying for waking an
    // idle core.
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(0, &one);
    sched_setaffinity(0, sizeof one, &one);
    linebench::SocketDoor door;
    if (!linebench::startAtBoard(door, argc, argv)) return 1;
    door.quiet(300);
    // How long each answer is: right then left between the first two slots, twice to be sure.
    size_t len[2] = {0, 0};
    for (int round = 0; round < 2; ++round)
        for (int k = 0; k < 2; ++k) {
            const size_t had = door.output.size();
            door.type(k == 0 ? "6" : "4");
            door.quiet(200);
            const size_t n = door.output.size() - had;
            if (round == 1 && n != len[k]) {
                std::fprintf(stderr, "the answer to a move is not always the same length\n");
                door.finish();
                return 1;
            }
            len[k] = n;
        }
    BareEcho bare;
    if (!bare.start()) {
        door.finish();
        return 1;
    }
    Rounds hot, typed;
    bool ok = play(door, bare, len, kHotRounds, 0, hot);
    for (pid_t p : {pid_t(0), door.pid, bare.pid}) sched_setaffinity(p, sizeof all, &all);
    ok = ok && play(door, bare, len, kTypedRounds, kPauseMs, typed);
    bare.finish();
    door.finish();
    if (!ok) {
        std::fprintf(stderr, "a round was lost\n");
        return 1;
    }
    std::printf("answer to a cursor move: %zu/%zu bytes\n", len[0], len[1]);
    report("hot, pinned", hot);
    report("typed 50 ms apart", typed);
    return 0;
}
