// The sysop's terminal through ncursesw: the video page drawn by differences, CP437 glyphs as
// Unicode, the PC's 16 colours and blink; keys decoded into BIOS key words.
#pragma once
#include <memory>

#include "host/sysop_console.h"

namespace host {

// A console on the terminal of standard input/output; nullptr when there is none to use.
std::unique_ptr<SysopConsole> openCursesConsole();

}  // namespace host
