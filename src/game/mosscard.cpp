#include "game/mosscard.h"

#include "doorkit/initdoor.h"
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
#include "host/ascii_text.h"
#include "host/door_files.h"
#include "host/machine.h"
#include "present/login.h"
#include "present/present_state.h"
#include "present/questions.h"
#include "present/screen_library.h"
#include "present/text_helpers.h"

MainState mainState;

namespace {

// A schedule the sysop must hear about: the local bell, the text centred on row 11, 3 seconds;
// and `why`, in the system's terms, in the error log.
void ScheduleNotice(std::string text, const std::string& why) {
    LOCALBELL();
    CENTERPAD(text);
    CLEARSCR();
    CONGOTOWRITE(11, 1, std::string(colour::white) + text);
    logFault(why);
    WAIT(3);
}

void DataFileTest() {
    mainState.dataFileMissing = 0;
    for (const char* name : kStartUpFiles) {
        if (ACCESS(name) != 0) {
            SAYLINE("Can't Find " + host::asciiUpper(name), 1, 1);
            logFault("Can't Find " + whyUnreadable(name));
            mainState.dataFileMissing = 1;
        }
    }
    if (mainState.dataFileMissing != 0) QuitGame();
}

void LocalLogin() { LOCLOGIN(mainState.doorTitle); }

void StartUp() {
    mainState.doorTitle = std::string(" \xFE MOSSCARD v1.0 \xFE ");
    DVCHECK(multitaskerFlag);
    LoadPageSchedule();
    std::string base = kConfigBaseName;
    const std::string configName = CNFNAME(base, mainState.commandLine);
    READCONFIG(configName);
    STARTDOOR(mainState.commandLine, &LocalLogin, mainState.lineGiven);
    ANSIOUT(colour::black);
    CLEARSCR();
    mainState.playerName = caller.userName;
    mainState.playerName.resize(30, ' ');
    DataFileTest();
    if (caller.ansiMode == 0) {
        ANSIASK(1, 1);
        // A caller who has ANSI after all can be asked what his terminal is now.
        ASKTERMINAL();
        if (kit.statusNormal != 0) STATUS(1);
    }
    FindOrAddPlayer();
    if (config.maxMinutes < caller.minutesAllowed) caller.minutesAllowed = config.maxMinutes;
    MUSICASK(12, 30);
}

void resetGameRecords() {
    mainState = MainState{};
    resetGameState();
    resetPlayerState();
}

}  // namespace

void LoadPageSchedule() {
    for (std::string& entry : mainState.pageSchedule) entry.clear();
    if (ACCESS("page.ctl") != 0) {
        ScheduleNotice("MOSSCARD could not find this file ! -=> PAGE.CTL <=-",
                       "No paging schedule: " + whyUnreadable("page.ctl"));
        return;
    }
    DoorLines lines;
    if (!loadDoorLines("page.ctl", lines)) throw DoorFailure(failure::pathAccess, 0, {}, whyUnreadable("page.ctl"));
    int hours = 0;
    for (std::string& entry : mainState.pageSchedule) {
        if (lines.atEnd()) break;  // a short file: the hours it lacks stay empty, paging off
        entry = lines.next();
        entry = host::trimTrailing(entry);
        ++hours;
    }
    if (hours < 24)
        ScheduleNotice("PAGE.CTL has " + std::to_string(hours) + " of 24 lines: no paging in the hours it lacks",
                       host::absolutePath("page.ctl") + " has " + std::to_string(hours) +
                           " of 24 lines: no paging in the hours it lacks");
}

void ErrorTrap(int number, const std::string& detail) {
    try {
        std::string message = "Error in Module KDXDOOR. Error # = ";
        message += ' ';
        message += std::to_string(number);
        logFault(detail.empty() ? message : message + ": " + detail);
        SCRCLEAR();
        CONWRITE("\r\n\r\n" + message + "\r\n\r\n");
        // What failed, in the system's terms, for the sysop's eyes only.
        if (!detail.empty()) CONWRITELOCAL(detail + "\r\n");
        WAIT(5);
        if (kit.localMode == 0) COMCLOSE();
    } catch (...) {
        // A carrier lost while reporting, or a second failure: the program ends all the same.
    }
}

void resetAllRecords() {
    resetGameRecords();
    resetPresentRecords();
}

int RunDoor(const ProgramOptions& options) {
    mainState.commandLine = options.commandLine;
    mainState.lineGiven = options.line;
    try {
        try {
            StartUp();
            // The title screen, then the first game; the key loop runs until the program ends.
            CLEARSCR();
            SHOWSCR("MOSSCARD.SCR");
            DrawTitleCredits();
            CONGOTO(23, 27);
            ANYKEY();
            StartNewGame();
            BoardKeyLoop();
        } catch (const DoorExit&) {
            throw;
        } catch (...) {
            ErrorTrap(failureFromCurrentException(), failureDetailOfCurrentException());
        }
    } catch (const DoorExit&) {
    }
    try {
        flushOutput();
    } catch (...) {
    }
    removeScreenFile();
    return 0;
}
