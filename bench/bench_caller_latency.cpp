// From a socket caller's key to the last byte of the door's answer (a cursor move on the board),
// beside a bare echo process on the same kind of socket, their rounds alternated so that both
// see the machine in the same state. Two ways of typing: hot, keys back to back on one pinned
// CPU (median of 400); and as a person types, 50 ms before each key so that both wake from
// idle, on every CPU (median of 41), the figure. Goal: the door within 0.01 ms of the bare echo.
// Beside it, the part of that figure the door's way of waiting costs by itself: a second bare
// echo that waits as the door does, in poll on a signal pipe, the line and a watch's epoll set
// with a time limit, then reads, typed against the plain echo in rounds of their own.
#include <sched.h>
#include <sys/epoll.h>
#include <sys/un.h>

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

// What the door waits on at the board besides the line: its signal pipe, and the epoll set of a
// listening watch socket (an abstract name, nothing on disk).
struct DoorWaitSet {
    int pipeFds[2] = {-1, -1};
    int watch = -1;
    void open() {
        (void)!pipe(pipeFds);
        const int listener = socket(AF_UNIX, SOCK_SEQPACKET, 0);
        sockaddr_un a{};
        a.sun_family = AF_UNIX;
        std::snprintf(a.sun_path + 1, sizeof a.sun_path - 1, "mosscard-bench-%d", getpid());
        (void)!bind(listener, reinterpret_cast<sockaddr*>(&a), sizeof a);
        (void)!listen(listener, 8);
        watch = epoll_create1(0);
        epoll_event ev{};
        ev.events = EPOLLIN;
        epoll_ctl(watch, EPOLL_CTL_ADD, listener, &ev);
    }
    // Blocks as the door does, with its 240 s limit, until the line has something.
    void wait(int line) const {
        pollfd set[3] = {{pipeFds[0], POLLIN, 0}, {line, POLLIN, 0}, {watch, POLLIN, 0}};
        poll(set, 3, 240000);
    }
};

// A trivial echo process on its own TCP pair: the line's own answer time; with `likeTheDoor`,
// it first waits the way the door does.
struct BareEcho {
    pid_t pid = -1;
    int sock = -1;
    bool start(bool likeTheDoor = false) {
        int fds[2];
        if (!linebench::tcpPair(fds)) return false;
        pid = fork();
        if (pid == 0) {
            // Only its own end: a caller's end held here too would never show the others a hang-up.
            for (int fd = 3; fd < 1024; ++fd)
                if (fd != fds[0]) close(fd);
            DoorWaitSet door;
            if (likeTheDoor) door.open();
            char c;
            for (;;) {
                if (likeTheDoor) door.wait(fds[0]);
                if (read(fds[0], &c, 1) != 1 || write(fds[0], &c, 1) != 1) break;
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

// The waiting echo against the plain one, typed 50 ms apart, alternated: each one's medians.
bool playEchoes(BareEcho& plain, BareEcho& waiting, int count, int pauseMs, double& plainMs, double& waitingMs) {
    std::vector<double> p, w;
    for (int i = 0; i < count; ++i) {
        double t = 0;
        usleep(pauseMs * 1000);
        if (!waiting.round(t)) return false;
        w.push_back(t);
        usleep(pauseMs * 1000);
        if (!plain.round(t)) return false;
        p.push_back(t);
    }
    plainMs = linebench::median(p);
    waitingMs = linebench::median(w);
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
    BareEcho bare, waiting;
    if (!bare.start() || !waiting.start(true)) {
        door.finish();
        return 1;
    }
    Rounds hot, typed;
    bool ok = play(door, bare, len, kHotRounds, 0, hot);
    for (pid_t p : {pid_t(0), door.pid, bare.pid, waiting.pid}) sched_setaffinity(p, sizeof all, &all);
    ok = ok && play(door, bare, len, kTypedRounds, kPauseMs, typed);
    double plainMs = 0, waitingMs = 0;
    ok = ok && playEchoes(bare, waiting, kTypedRounds, kPauseMs, plainMs, waitingMs);
    bare.finish();
    waiting.finish();
    door.finish();
    if (!ok) {
        std::fprintf(stderr, "a round was lost\n");
        return 1;
    }
    std::printf("answer to a cursor move: %zu/%zu bytes\n", len[0], len[1]);
    report("hot, pinned", hot);
    std::printf("the door's way of waiting alone, typed 50 ms apart, median of %d: bare echo %.4f ms, "
                "an echo that waits as the door does %.4f ms (%+.4f ms)\n",
                kTypedRounds, plainMs, waitingMs, waitingMs - plainMs);
    report("typed 50 ms apart", typed);
    return 0;
}
