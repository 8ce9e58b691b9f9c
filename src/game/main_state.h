// The main sequence's own record: what start-up read for the rest of the call (the door's
// title, the paging hours, the player's name, the command line). Reset with the game's records
// (mosscard.h).
#pragma once
#include <cstdint>
#include <string>

#include "game/arguments.h"

struct MainState {
    std::string doorTitle;
    std::string pageSchedule[24];
    std::string playerName;
    int16_t dataFileMissing = 0;
    std::string commandLine;
    LineGiven lineGiven;  // the caller's line, when the command line names it
};

extern MainState mainState;
