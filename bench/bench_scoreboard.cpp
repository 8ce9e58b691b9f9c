// A full scoreboard pass over 100,000 players: all 10,000 pages shown to a caller who turns
// each page at once, the local screen drawn as well. Median of 5 runs. Goal: under 100 ms.
#include <algorithm>
#include <vector>

#include "game/scoreboard.h"
#include "player_bench.h"

int main() {
    constexpr long kPlayers = 100000;
    constexpr int kRuns = 5;
    const std::string dir = bench::playerDirectory(kPlayers);
    std::vector<double> ms;
    long bytes = 0;
    for (int run = 0; run < kRuns; ++run) {
        bench::EagerLine line;
        bench::freshDoor(&line, bench::playerName(kPlayers / 2));
        const auto start = std::chrono::steady_clock::now();
        ShowScoreboard();
        COMFLUSH();
        ms.push_back(bench::msSince(start));
        bytes = line.bytes;
    }
    std::sort(ms.begin(), ms.end());

    // The file's share of that: every record read, chunk by chunk under the shared lock.
    const auto start = std::chrono::steady_clock::now();
    PlayerFile pf;
    openPlayerFile(pf);
    std::vector<char> chunk(256 * kPlayerRecordSize);
    long listed = 0;
    for (int32_t next = 1;; next += 256) {
        lockPlayerFile(pf, false);
        const int32_t held = readPlayerRecords(pf, next, 256, chunk.data());
        unlockPlayerFile(pf);
        for (int32_t i = 0; i < held; ++i)
            listed += holdsPlayer(decodePlayerRecord(chunk.data() + static_cast<size_t>(i) * kPlayerRecordSize));
        if (held < 256) break;
    }
    closePlayerFile(pf);
    const double fileMs = bench::msSince(start);
    bench::removeDirectory(dir);
    std::printf("reading and decoding the %ld records alone: %.3f ms\n", listed, fileMs);
    std::printf("players: %ld, bytes to the caller per pass: %ld\n", kPlayers, bytes);
    std::printf("full scoreboard pass, 100,000 players: %.3f ms\n", ms[ms.size() / 2]);
    return 0;
}
