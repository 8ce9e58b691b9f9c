#include "game/mosscard.h"

#include <fstream>

#include "doorkit/kit.h"
#include "driver/console.h"
#include "driver/idle.h"
#include "driver/keyboard_video.h"
#include "driver/serial.h"
#include "game/board_draw.h"
#include "game/board_play.h"
#include "game/commands.h"
#include "game/game_state.h"
#include "game/players.h"
#include "host/door_files.h"
#include "host/machine.h"
#include "present/text_helpers.h"

MainState mainState;

namespace {

void LoadPageSchedule() {
    if (ACCESS("page.ctl") != 0) {
        host::machine.screen.write("\a");  // the bell, on the local console only
        std::string text = "MOSSCARD could not find this file ! -=> PAGE.CTL <=-";
        CENTERPAD(text);
        CLEARSCR();
        CONGOTOWRITE(11, 1, std::string("\x1b[0;1;37m") + text);
        WAIT(3);
        return;
    }
    std::ifstream in(host::resolvePath("page.ctl"), std::ios::binary);
    if (!in) failErrno(errno);
    for (std::string& entry : mainState.pageSchedule) {
        std::string line;
        if (!std::getline(in, line)) fail(failure::pastEnd);  // fewer than 24 lines
        while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
        entry = line;
    }
}

void DataFileTest() {
    mainState.dataFileMissing = 0;
    for (const char* name : {"mcard.cnf", "graphic.ndx", "graphic.dat"}) {
        if (ACCESS(name) != 0) {
            std::string upper = name;
            for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
            SAYLINE("Can't Find " + upper, 1, 1);
            mainState.dataFileMissing = 1;
        }
    }
    if (mainState.dataFileMissing != 0) QuitGame();
}

// The door set-up that later pieces replace: a local call at this keyboard.
void StartLocalDoor() {
    kit.localMode = 1;
    CONSETLOCAL(&kit.localMode);
    caller.ansiMode = 1;
    caller.minutesAllowed = 60;
    config.maxMinutes = 60;
    caller.sysopName = "Sysop";
    caller.userName = "Sysop";
    kit.crlf = "\r\n";
    kit.doorStart = GETTIME();
    kit.lastActivity = kit.doorStart;
    const host::LocalTime t = host::machine.clock->now();
    char seed[64];
    std::snprintf(seed, sizeof seed, "%02d-%02d-%04d%02d:%02d:%02d %.2f", t.month, t.day, t.year, t.hour,
                  t.minute, t.second, t.hour * 3600 + t.minute * 60 + t.second + t.hundredths / 100.0);
    SEEDRAND(seed);
    SCRCLEARALL();
    CURSHOW(1);
    STATUS(0);
    BREAKOFF();
}

void StartUp() {
    mainState.doorTitle = std::string(" \xFE MOSSCARD v1.0 \xFE ");
    LoadPageSchedule();
    StartLocalDoor();
    ANSIOUT("\x1b[0;30m");
    CLEARSCR();
    mainState.playerName = caller.userName;
    mainState.playerName.resize(30, ' ');
    DataFileTest();
    FindOrAddPlayer();
    if (config.maxMinutes < caller.minutesAllowed) caller.minutesAllowed = config.maxMinutes;
}

}  // namespace

void ErrorTrap(int number) {
    try {
        SCRCLEAR();
        CONWRITE("\r\n\r\nError in Module KDXDOOR. Error # = " + std::to_string(number).insert(0, " ") +
                 "\r\n\r\n");
        WAIT(5);
        if (kit.localMode == 0) COMCLOSE();
    } catch (...) {
        // A carrier lost while reporting, or a second failure: the program ends all the same.
    }
}

int RunDoor(const ProgramOptions& options) {
    mainState = MainState{};
    resetGameState();
    resetPlayerState();
    mainState.commandLine = options.commandLine;
    try {
        try {
            StartUp();
            // The title screen, then the first game; the key loop runs until the program ends.
            CLEARSCR();
            DrawTitleCredits();
            CONGOTO(23, 27);
            ANYKEY();
            StartNewGame();
            BoardKeyLoop();
        } catch (const DoorExit&) {
            throw;
        } catch (...) {
            ErrorTrap(failureFromCurrentException());
        }
    } catch (const DoorExit&) {
    }
    try {
        flushOutput();
    } catch (...) {
    }
    return 0;
}
