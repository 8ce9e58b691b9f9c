// The board's commands that leave the board (help, page, scoreboard, quit) and the recording of
// a finished game. Help and page end with the board redrawn; quit ends the program.
#pragma once

void ShowHelp();
void PageSysop();
void QuitGame();

// Lists every player; the key loop redraws the board afterwards.
void ShowScoreboard();
// Adds the finished game's score (gameScore, bonus included) to the player's total.
void RecordGame();
