// Keys of the sysop's terminal as the PC keyboard BIOS reports them: scan code x 256 + character
// code, US layout. Pure, so the whole table can be checked without a terminal.
#pragma once
#include <cstdint>

namespace host {

// One key as ncurses' wget_wch reports it: `isKeyCode` when it returned KEY_CODE_YES (function,
// cursor and editing keys; `code` is then a KEY_ constant), else `code` is the character typed.
// Returns the BIOS key word, or 0 when the PC keyboard has no such key (the key is dropped).
uint16_t biosKeyWord(bool isKeyCode, uint32_t code);

}  // namespace host
