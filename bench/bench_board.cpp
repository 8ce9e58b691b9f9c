// Board figures: the bytes one full redraw sends to the caller (the floor for a slow line), and
// the CPU time of 10,000 games played to a standstill in-process through the real key loop.
#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "../tests/board_autoplayer.h"
#include "doorkit/kit.h"
#include "doubles/fake_clock.h"
#include "driver/console.h"
#include "driver/serial.h"
#include "game/board_draw.h"
#include "game/board_play.h"
#include "game/game_state.h"
#include "game/mosscard.h"
#include "game/players.h"
#include "host/caller_line.h"
#include "host/clock.h"
#include "host/door_files.h"
#include "host/machine.h"

namespace {

// A caller who takes everything and says nothing; it only counts.
struct CountingLine final : host::CallerLine {
    long bytes = 0;
    long sends = 0;
    bool carrier() override { return true; }
    size_t receive(uint8_t*, size_t) override { return 0; }
    bool send(const uint8_t*, size_t length) override {
        bytes += static_cast<long>(length);
        ++sends;
        return true;
    }
};

double cpuSeconds() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_utime.tv_sec + u.ru_stime.tv_sec + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

host::FakeClock fakeClock;

void freshDoor(host::SysopConsole* console, CountingLine* line) {
    host::machine.screen.reset();
    host::machine.clock = &fakeClock;
    host::machine.console = console;
    resetDoorRecords();
    resetGameState();
    resetPlayerState();
    mainState = MainState{};
    mainState.playerName = "BENCH PLAYER";
    mainState.playerName.resize(30, ' ');
    CONSETLOCAL(&kit.localMode);
    kit.localMode = 0;
    COMATTACH(line, 0);
    caller.ansiMode = 1;
    caller.sysopName = "THE SYSOP";
    caller.userName = "BENCH PLAYER";
    caller.minutesAllowed = 1000;
    config.bbsName = "BENCH BBS";
    kit.lastActivity = steadySeconds();
    kit.doorStart = kit.lastActivity;
    SEEDRAND("bench board");
}

}  // namespace

int main() {
    constexpr long kGames = 10000;
    // Finished games are recorded in "player.dat": keep it in a directory of our own.
    char tmpl[] = "/tmp/mosscard-bench-XXXXXX";
    const std::string dir = mkdtemp(tmpl);
    host::changeDirectory(dir);

    host::HeadlessConsole quiet;
    CountingLine redrawLine;
    freshDoor(&quiet, &redrawLine);
    StartNewGame();
    COMFLUSH();
    redrawLine.bytes = redrawLine.sends = 0;
    RedrawBoard();
    COMFLUSH();
    std::printf("full redraw: %ld bytes to the caller in %ld writes (%.2f s at 2400 bps)\n", redrawLine.bytes,
                redrawLine.sends, redrawLine.bytes * 10 / 2400.0);

    autoplay::PlayerConsole player;
    player.gamesWanted = kGames;
    CountingLine gameLine;
    freshDoor(&player, &gameLine);
    const double start = cpuSeconds();
    try {
        StartNewGame();
        BoardKeyLoop();
    } catch (const DoorExit&) {
    }
    const double used = cpuSeconds() - start;
    std::system(("rm -rf '" + dir + "'").c_str());
    std::printf("games: %ld, discards: %ld, completed with the bonus: %ld, bytes sent: %ld\n",
                player.gamesPlayed, player.discards, player.completions, gameLine.bytes);
    std::printf("redraw bytes: %ld\n", redrawLine.bytes);
    std::printf("cpu for %ld games to a standstill: %.3f s\n", kGames, used);
    return 0;
}
