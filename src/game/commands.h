// The board's commands that leave the board (help, page, scoreboard, quit). Help and page end
// with the board redrawn; quit ends the program.
#pragma once

#include "game/scoreboard.h"  // ShowScoreboard: the key loop redraws the board after it

void ShowHelp();
void PageSysop();
void QuitGame();
