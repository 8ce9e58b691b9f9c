// The one road to both screens: the local page (rows 1-23 only) and then the caller.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "host/text_screen.h"

void CONSETLOCAL(int16_t* localModeRef);
void CONWRITE(std::string_view text);
// The same on the local page only: what is for the sysop's eyes (paths, the system's reasons).
void CONWRITELOCAL(std::string_view text);
void CONGOTO(int16_t row, int16_t column);
void CONGOTOWRITE(int16_t row, int16_t column, std::string_view text);
// The local page with everything written to it shown. The caller's bytes go out before the page
// catches up, so whatever looks at the page or draws on it directly goes through here.
host::TextScreen& localScreen();
// Bytes of drawing the local page has still to catch up with.
size_t localScreenBacklog();
// Gives the sysop's terminal back, the page on it as it stands.
void shutDownSysopConsole();

