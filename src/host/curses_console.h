// The sysop's terminal through ncursesw: the video page drawn by differences, CP437 glyphs as
// Unicode, the PC's 16 colours and blink; keys decoded into BIOS key words.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "host/sysop_console.h"

namespace host {

// A console on the terminal of standard input/output; nullptr when there is none to use.
std::unique_ptr<SysopConsole> openCursesConsole();

// How a PC attribute (foreground in the low 4 bits, background in bits 4-6, blink in bit 7) is
// shown on a terminal of `colours` colours (0 when it has none). Colours are curses (ANSI)
// numbers; without 16 colours the bright half of the foreground becomes bold, without colour at
// all a background becomes reverse video.
struct TerminalStyle {
    short fg = 7, bg = 0;
    bool bold = false, blink = false, reverse = false;
    bool operator==(const TerminalStyle&) const = default;
};
TerminalStyle terminalStyle(uint8_t attribute, int colours);

// The page as plain terminal output (UTF-8 glyphs, SGR colours for a terminal of `colours`
// colours), for leaving it on the terminal once the door has given the screen back: rows
// without their trailing blanks, and no blank rows at the end.
std::string pageAsText(const TextScreen& page, int colours);

}  // namespace host
