// The scoreboard: every player of "player.dat" in file order, ten to a page, with the caller's
// own line highlighted.
#pragma once

// The full-screen list; the board key loop redraws the board afterwards.
void ShowScoreboard();
