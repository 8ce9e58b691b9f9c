// From a socket caller's key to the last byte of the door's answer (a cursor move on the board),
// median of 400, beside a bare echo process on the same kind of socket measured in the same
// run. Goal: the door within 0.05 ms of the bare echo.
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
}  // namespace

int main(int argc, char** argv) {
    constexpr int kRounds = 400;
    // One CPU for the caller, the door and the echo (the children inherit it): both answers then
    // cost the same context switches, instead of one of them paying for waking an idle core.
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
    // Door and echo rounds alternate, so both see the machine in the same state.
    BareEcho bare;
    if (!bare.start()) {
        door.finish();
        return 1;
    }
    std::vector<double> t, echo;
    for (int i = 0; i < kRounds; ++i) {
        const int k = i % 2;
        const auto start = linebench::Clock::now();
        door.type(k == 0 ? "6" : "4");
        if (!readBytes(door.sock, len[k])) break;
        t.push_back(linebench::ms(linebench::Clock::now() - start));
        double e = 0;
        if (!bare.round(e)) break;
        echo.push_back(e);
    }
    bare.finish();
    door.finish();
    if (t.size() != kRounds || echo.size() != kRounds) {
        std::fprintf(stderr, "a round was lost\n");
        return 1;
    }
    const double d = linebench::median(t), e = linebench::median(echo);
    std::printf("bare echo on a TCP socket, key to answer (median of %d): %.4f ms\n", kRounds, e);
    std::printf("door, key to the end of a cursor-move answer of %zu/%zu bytes (median of %d): %.4f ms\n", len[0],
                len[1], kRounds, d);
    std::printf("door's answer above the bare echo: %.4f ms\n", d - e);
    return 0;
}
