// The scoreboard: every player of "player.dat" in file order, ten to a page, with the caller's
// own line highlighted.
#pragma once

// In its own namespace while the board commands still carry a placeholder of the same name;
// the using-declaration makes it the ShowScoreboard that callers see.
namespace scoreboard {
// The full-screen list; the board key loop redraws the board afterwards.
void ShowScoreboard();
}  // namespace scoreboard

using scoreboard::ShowScoreboard;
