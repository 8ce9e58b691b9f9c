/*
 * Carries out the board commands that leave the board. Help and paging draw over the board and
 * finish with RedrawBoard, while quitting shows a farewell window and calls LEAVE.
 */
#include "game/commands.h"

#include <string>

#include "doorkit/kit.h"
#include "driver/console.h"
#include "game/board_draw.h"
#include "game/game_state.h"
#include "game/main_state.h"
#include "game/players.h"
#include "host/ascii_text.h"
#include "host/machine.h"
#include "present/screen_library.h"
#include "present/text_helpers.h"

namespace {

// Paging is allowed in an hour whose schedule line ends in "ON", in any letter case.
bool PagingAllowed() {
    // The clock's hour picks one of the 24 schedule lines. For example, a line ending in "on" or
    // "ON" allows paging, and a line shorter than two characters never does.
    const int hour = host::machine.clock->now().hour;
    const std::string& line = mainState.pageSchedule[hour];
    return line.size() >= 2 && host::asciiUpper(line.substr(line.size() - 2)) == "ON";
}
}  // namespace

void ShowHelp() {
    CLEARSCR();
    SHOWSCR("help.me");
    // Blanks a 39-column strip on row 23 before the key prompt is placed there.
    CONGOTOWRITE(23, 27, colour::black + std::string(39, ' '));
    CONGOTO(23, 27);
    ANYKEY();
    RedrawBoard();
}

// The window covers rows 4-6 across all 80 columns, and in either case the board is redrawn
// afterwards.
void PageSysop() {
    const bool allowed = PagingAllowed();
    DrawNoticeWindow(4, 1, 6, 80);
    if (allowed) {
        CONGOTOWRITE(5, 2, colour::yellowOnRed + caller.userName + colour::whiteOnRed + " would like to chat !");
        NEWLINES(3);
        SYSPAGE();
    } else {
        CONGOTOWRITE(5, 2, std::string(colour::whiteOnRed) + "Sorry " + colour::yellowOnRed +
                               host::asciiUpper(caller.sysopName) + colour::whiteOnRed +
                               " Isn't Available For Chatting.");
        CONGOTO(23, 25);
        ANYKEY();
    }
    RedrawBoard();
}

void QuitGame() {
    CLEARSCR();
    CLEARSCR();
    DrawNoticeWindow(11, 15, 13, 65);
    CENTERAT("Thanks For Playing Mosscard", 12, colour::whiteOnRed, 80);
    NEWLINES(6);
    LEAVE();
}

