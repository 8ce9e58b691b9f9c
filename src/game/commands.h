// The board's commands that leave the board (help, page, scoreboard, quit) and the recording of
// a finished game. Help and page end with the board redrawn; quit ends the program.
#pragma once

#include "game/scoreboard.h"  // ShowScoreboard: the key loop redraws the board after it

void ShowHelp();
void PageSysop();
void QuitGame();

// Adds the finished game's score (gameScore, bonus included) to the player's total.
void RecordGame();
