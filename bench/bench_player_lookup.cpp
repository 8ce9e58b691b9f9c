// Looking a caller up in a player file of 100,000 players: the worst cases, the last record and
// a name that is not there (both read the whole file). Median of 21 runs. Goal: under 100 ms.
#include <algorithm>
#include <vector>

#include "player_bench.h"

int main() {
    constexpr long kPlayers = 100000;
    constexpr int kRuns = 21;
    const std::string dir = bench::playerDirectory(kPlayers);
    bench::EagerLine line;

    auto median = [&](const std::string& name, bool expectFound) {
        std::vector<double> ms;
        for (int run = 0; run < kRuns; ++run) {
            bench::freshDoor(&line, name);
            const auto start = std::chrono::steady_clock::now();
            const bool found = LookUpPlayer();
            ms.push_back(bench::msSince(start));
            if (found != expectFound) {
                std::printf("look-up of %s gave the wrong answer\n", name.c_str());
                std::exit(1);
            }
        }
        std::sort(ms.begin(), ms.end());
        return ms[ms.size() / 2];
    };
    const double first = median(bench::playerName(1), true);
    const double last = median(bench::playerName(kPlayers), true);
    const double missing = median("SOMEBODY NEW", false);

    // Recording a game finds the caller again under the exclusive lock: the same scan, plus a write.
    std::vector<double> rec;
    for (int run = 0; run < kRuns; ++run) {
        bench::freshDoor(&line, bench::playerName(kPlayers));
        LookUpPlayer();
        const auto start = std::chrono::steady_clock::now();
        RecordGame(10);
        rec.push_back(bench::msSince(start));
    }
    std::sort(rec.begin(), rec.end());
    bench::removeDirectory(dir);

    std::printf("players in player.dat: %ld\n", kPlayers);
    std::printf("look-up of the first record: %.3f ms\n", first);
    std::printf("look-up of the last record: %.3f ms\n", last);
    std::printf("RecordGame for the last record: %.3f ms\n", rec[rec.size() / 2]);
    std::printf("player look-up, 100,000 players (name not in the file, whole file read): %.3f ms\n", missing);
    return 0;
}
