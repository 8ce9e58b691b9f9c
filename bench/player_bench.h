// Shared set-up of the player-file figures: a door directory of its own holding a player file
// of many players, and an in-process door with a caller who answers every prompt at once.
#pragma once
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "doorkit/kit.h"
#include "doubles/fake_clock.h"
#include "driver/console.h"
#include "driver/serial.h"
#include "game/mosscard.h"
#include "game/player_file.h"
#include "game/players.h"
#include "host/caller_line.h"
#include "host/door_files.h"
#include "host/machine.h"

namespace bench {

inline std::string playerName(long i) {
    char s[48];
    std::snprintf(s, sizeof s, "PLAYER NUMBER %06ld", i);
    return s;
}

// Makes a fresh directory, enters it and writes `count` players into "player.dat".
inline std::string playerDirectory(long count) {
    char tmpl[] = "/tmp/mosscard-bench-players-XXXXXX";
    const std::string dir = mkdtemp(tmpl);
    host::changeDirectory(dir);
    std::string file;
    file.reserve(static_cast<size_t>(count) * kPlayerRecordSize);
    char bytes[kPlayerRecordSize];
    for (long i = 1; i <= count; ++i) {
        PlayerRecord r;
        spaceFilled(playerName(i), 30).copy(r.name, 30);
        spaceFilled("ALIAS " + std::to_string(i), 30).copy(r.alias, 30);
        std::string("12-12-2026").copy(r.lastPlayed, 10);
        r.totalScore = static_cast<int32_t>(i * 7);
        encodePlayerRecord(r, bytes);
        file.append(bytes, sizeof bytes);
    }
    FILE* f = std::fopen("player.dat", "wb");
    std::fwrite(file.data(), 1, file.size(), f);
    std::fclose(f);
    return dir;
}

inline void removeDirectory(const std::string& dir) {
    host::changeDirectory("/");
    std::system(("rm -rf '" + dir + "'").c_str());
}

// A caller who presses the space bar whenever asked and takes everything sent.
struct EagerLine final : host::CallerLine {
    long bytes = 0;
    bool carrier() override { return true; }
    size_t receive(uint8_t* buf, size_t max) override {
        if (max == 0) return 0;
        buf[0] = ' ';
        return 1;
    }
    bool send(const uint8_t*, size_t length) override {
        bytes += static_cast<long>(length);
        return true;
    }
};

inline host::FakeClock benchClock;
inline host::HeadlessConsole benchConsole;

inline void freshDoor(EagerLine* line, const std::string& userName) {
    host::machine.screen.reset();
    host::machine.clock = &benchClock;
    host::machine.console = &benchConsole;
    resetDoorRecords();
    resetPlayerState();
    mainState = MainState{};
    mainState.playerName = spaceFilled(userName, 30);
    CONSETLOCAL(&kit.localMode);
    kit.localMode = 0;
    COMATTACH(line, 0);
    caller.ansiMode = 1;
    caller.pageLength = 24;
    caller.userName = userName;
    caller.minutesAllowed = 1000;
    kit.lastActivity = kit.doorStart = steadySeconds();
}

inline double msSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace bench
