// The local page: what the sysop sees, drawn after the caller's bytes have gone out.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "host/text_screen.h"

// The same as CONWRITE on the local page only: what is for the sysop's eyes (paths, the
// system's reasons).
void CONWRITELOCAL(std::string_view text);
// The local cursor to a row and column (1-based), in its turn with the writes.
void queueLocalMove(int16_t row, int16_t column);
// The local page with everything written to it shown. The caller's bytes go out before the page
// catches up, so whatever looks at the page or draws on it directly goes through here.
host::TextScreen& localScreen();
// Bytes of drawing the local page has still to catch up with.
size_t localScreenBacklog();
// Gives the sysop's terminal back, the page on it as it stands.
void shutDownSysopConsole();
