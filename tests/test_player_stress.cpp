// Many nodes at once, as real processes: 20 doors start together, each adds a new player and
// records 50 games for a known one, and logs on several times. Nothing may be lost or doubled.
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <map>
#include <sstream>
#include <vector>

#include "host/ascii_text.h"
#include "player_fixture.h"
#include "present/logonlog.h"

namespace {
constexpr int kNodes = 20, kKnown = 5, kNewNames = 10, kGames = 50, kNewGames = 5, kVisits = 5;
constexpr int32_t kStartTotal = 1000;

std::string knownName(int i) { return "KNOWN PLAYER " + std::to_string(i % kKnown); }
std::string newName(int i) { return "NEW PLAYER " + std::to_string(i % kNewNames); }
int32_t knownScore(int node) { return node + 1; }
int32_t newScore(int node) { return 100 * (node + 1); }
}  // namespace

class PlayerStress : public PlayerTest {
protected:
    // One node's whole run; the result is its exit code.
    int runNode(int node) {
        try {
            setCaller(newName(node));
            if (!LookUpPlayer()) players.playerAlias = newName(node);
            for (int g = 0; g < kNewGames; ++g) RecordGame(newScore(node));

            resetPlayerState();
            setCaller(knownName(node));
            if (!LookUpPlayer()) return 3;
            std::string counts;
            for (int g = 0; g < kGames; ++g) {
                RecordGame(knownScore(node));
                if (g % (kGames / kVisits) == 0) {
                    int16_t visits = 0;
                    LOGONLOG("activity.log", knownName(node), visits);
                    counts += std::to_string(visits) + " ";
                }
            }
            writeFile("counts." + std::to_string(node), counts);
            return 0;
        } catch (...) {
            return 2;
        }
    }
};

TEST_F(PlayerStress, TwentyNodesAtOnceLoseNoScoreNoPlayerAndNoVisit) {
    std::string file;
    for (int k = 0; k < kKnown; ++k) {
        file += recordBytes("SOMEONE " + std::to_string(k), "X", "01-01-2026", 7);
        file += recordBytes(knownName(k), knownName(k), "01-01-2026", kStartTotal);
    }
    writeFile("player.dat", file);

    int start[2];
    ASSERT_EQ(pipe(start), 0);
    std::vector<pid_t> pids;
    for (int node = 0; node < kNodes; ++node) {
        const pid_t pid = fork();
        if (pid < 0) break;  // the nodes already started still run and are waited for
        if (pid == 0) {
            close(start[1]);
            char b;
            while (read(start[0], &b, 1) > 0) {
            }  // every node starts when the parent lets go
            _exit(runNode(node));
        }
        pids.push_back(pid);
    }
    close(start[0]);
    close(start[1]);
    EXPECT_EQ(pids.size(), static_cast<size_t>(kNodes)) << "fork refused";
    for (pid_t pid : pids) {
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "node ended with " << status;
    }

    const std::string after = fileBytes("player.dat");
    ASSERT_EQ(after.size() % 74, 0u);
    std::map<std::string, std::vector<int32_t>> totals;
    for (size_t at = 0; at < after.size(); at += 74) {
        const PlayerRecord r = decodePlayerRecord(after.data() + at);
        totals[std::string(host::trimBlanks(std::string_view(r.name, 30)))].push_back(r.totalScore);
    }
    std::map<std::string, int32_t> expected;
    for (int k = 0; k < kKnown; ++k) expected[knownName(k)] = kStartTotal;
    for (int node = 0; node < kNodes; ++node) {
        expected[knownName(node)] += kGames * knownScore(node);
        expected[newName(node)] += kNewGames * newScore(node);
    }
    EXPECT_EQ(after.size() / 74, static_cast<size_t>(2 * kKnown + kNewNames)) << "one record per new player";
    for (const auto& [name, total] : expected) {
        ASSERT_EQ(totals[name].size(), 1u) << name;
        EXPECT_EQ(totals[name][0], total) << name;
    }

    // Each known name's visits were counted 1, 2, 3, ... exactly once each, across all nodes.
    std::map<std::string, std::vector<int>> seen;
    for (int node = 0; node < kNodes; ++node) {
        std::istringstream in(fileBytes("counts." + std::to_string(node)));
        for (int v; in >> v;) seen[knownName(node)].push_back(v);
    }
    const int perName = kNodes / kKnown * kVisits;
    for (auto& [name, counts] : seen) {
        std::sort(counts.begin(), counts.end());
        std::vector<int> want(perName);
        for (int i = 0; i < perName; ++i) want[i] = i + 1;
        EXPECT_EQ(counts, want) << name;
    }
    const std::string log = fileBytes("activity.log");
    EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 2 * kKnown * perName - 1) << "every visit logged";
}
