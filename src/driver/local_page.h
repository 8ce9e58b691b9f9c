// The local page: what the sysop sees (shown on his terminal after the caller's bytes have gone
// out, at the flush).
#pragma once
#include <cstdint>
#include <string_view>

#include "host/text_screen.h"

// The same as CONWRITE on the local page only: what is for the sysop's eyes (paths, the
// system's reasons).
void CONWRITELOCAL(std::string_view text);
// The local cursor to a row and column (1-based).
void moveLocalCursor(int16_t row, int16_t column);
// The local page, for whatever looks at it or draws on it directly.
host::TextScreen& localScreen();
// Gives the sysop's terminal back, the page on it as it stands.
void shutDownSysopConsole();
