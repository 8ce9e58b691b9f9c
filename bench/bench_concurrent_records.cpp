// 20 nodes recording games at the same moment, as real processes sharing one player file of
// 1,000 players: records per second over all nodes, each record written under the exclusive
// lock after finding the caller again. The totals are checked afterwards.
#include <sys/wait.h>

#include <vector>

#include "player_bench.h"

int main() {
    constexpr long kPlayers = 1000;
    constexpr int kNodes = 20, kGames = 500, kNames = 5;
    const std::string dir = bench::playerDirectory(kPlayers);
    // The nodes play as players spread through the file, four nodes to each.
    auto nameOf = [&](int node) { return bench::playerName(1 + (node % kNames) * (kPlayers / kNames)); };

    int start[2];
    if (pipe(start) != 0) return 1;
    std::vector<pid_t> pids;
    for (int node = 0; node < kNodes; ++node) {
        const pid_t pid = fork();
        if (pid < 0) return 1;
        if (pid == 0) {
            close(start[1]);
            char b;
            while (read(start[0], &b, 1) > 0) {
            }
            try {
                bench::EagerLine line;
                bench::freshDoor(&line, nameOf(node));
                if (!LookUpPlayer()) _exit(3);
                for (int g = 0; g < kGames; ++g) RecordGame(1);
            } catch (...) {
                _exit(2);
            }
            _exit(0);
        }
        pids.push_back(pid);
    }
    close(start[0]);
    const auto begin = std::chrono::steady_clock::now();
    close(start[1]);
    bool ok = true;
    for (pid_t pid : pids) {
        int status = 0;
        waitpid(pid, &status, 0);
        ok = ok && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }
    const double ms = bench::msSince(begin);

    bench::EagerLine line;
    for (int k = 0; k < kNames; ++k) {
        bench::freshDoor(&line, nameOf(k));
        const long want = (1 + k * (kPlayers / kNames)) * 7 + static_cast<long>(kNodes / kNames) * kGames;
        ok = ok && LookUpPlayer() && players.buffer.totalScore == want;
    }
    bench::removeDirectory(dir);
    std::printf("nodes: %d, games recorded: %d, wall time: %.1f ms, totals exact: %s\n", kNodes, kNodes * kGames, ms,
                ok ? "yes" : "NO");
    std::printf("records per second, 20 nodes at once: %.0f\n", kNodes * kGames / (ms / 1000.0));
    return ok ? 0 : 1;
}
