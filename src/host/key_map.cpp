#include "host/key_map.h"

#define NCURSES_WIDECHAR 1
#include <curses.h>

#include "host/bios_keys.h"
#include "host/cp437.h"

namespace host {

namespace {

constexpr uint16_t word(int scan, int ch) { return static_cast<uint16_t>(scan << 8 | ch); }

// The `n`th key after `first` in a run of function keys (F1-F10 and their shifted forms).
constexpr uint16_t fKey(uint16_t first, int n) { return static_cast<uint16_t>(first + (n << 8)); }

// Scan codes of the printable ASCII characters on a US keyboard (shifted and unshifted alike).
constexpr uint8_t kAsciiScan[95] = {
    //  sp     !     "     #     $     %     &     '     (     )     *     +     ,     -     .     /
    0x39, 0x02, 0x28, 0x04, 0x05, 0x06, 0x08, 0x28, 0x0A, 0x0B, 0x09, 0x0D, 0x33, 0x0C, 0x34, 0x35,
    //   0     1     2     3     4     5     6     7     8     9     :     ;     <     =     >     ?
    0x0B, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A, 0x27, 0x27, 0x33, 0x0D, 0x34, 0x35,
    //   @     A     B     C     D     E     F     G     H     I     J     K     L     M     N     O
    0x03, 0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17, 0x24, 0x25, 0x26, 0x32, 0x31, 0x18,
    //   P     Q     R     S     T     U     V     W     X     Y     Z     [     \     ]     ^     _
    0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C, 0x1A, 0x2B, 0x1B, 0x07, 0x0C,
    //   `     a     b     c     d     e     f     g     h     i     j     k     l     m     n     o
    0x29, 0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17, 0x24, 0x25, 0x26, 0x32, 0x31, 0x18,
    //   p     q     r     s     t     u     v     w     x     y     z     {     |     }     ~
    0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C, 0x1A, 0x2B, 0x1B, 0x29,
};

uint16_t characterWord(uint32_t c) {
    switch (c) {
    case 8:
    case 127: return bioskey::backspace;  // terminals send either
    case 9: return bioskey::tab;
    case 13: return bioskey::enter;
    case 27: return bioskey::esc;
    case 0: return word(0x03, 0);  // Ctrl-@ is Ctrl-2 on the PC
    case 28: return word(0x2B, 28);
    case 29: return word(0x1B, 29);
    case 30: return word(0x07, 30);
    case 31: return word(0x0C, 31);
    default: break;
    }
    if (c >= 1 && c <= 26) return word(kAsciiScan['A' - 32 + c - 1], static_cast<int>(c));
    if (c >= 32 && c < 127) return word(kAsciiScan[c - 32], static_cast<int>(c));
    // Anything else the terminal types: the PC byte it becomes, as an Alt-keypad entry would.
    const int b = typedCp437(static_cast<char32_t>(c));
    return b > 0 ? word(0, b) : 0;
}

uint16_t keyCodeWord(uint32_t k) {
    const int n = static_cast<int>(k) - KEY_F0;
    if (n >= 1 && n <= 64) {
        // xterm-style terminals number Shift-, Ctrl- and Alt-F1..F12 as F13, F25 and F49 onwards.
        // F11 and F12 do not reach a program that reads the keyboard as this door does.
        if (n <= 10) return fKey(bioskey::f1, n - 1);
        if (n >= 13 && n <= 22) return fKey(bioskey::shiftF1, n - 13);
        if (n >= 25 && n <= 34) return fKey(bioskey::ctrlF1, n - 25);
        if (n >= 49 && n <= 58) return fKey(bioskey::altF1, n - 49);
        return 0;
    }
    switch (k) {
    case KEY_ENTER: return bioskey::enter;
    case KEY_BACKSPACE: return bioskey::backspace;
    case KEY_BTAB: return bioskey::shiftTab;
    case KEY_HOME: case KEY_A1: case KEY_FIND: case KEY_SHOME: return bioskey::home;
    case KEY_END: case KEY_C1: case KEY_SELECT: case KEY_SEND: return bioskey::end;
    case KEY_PPAGE: case KEY_A3: case KEY_SPREVIOUS: return bioskey::pgup;
    case KEY_NPAGE: case KEY_C3: case KEY_SNEXT: return bioskey::pgdn;
    case KEY_UP: case KEY_SR: return bioskey::up;
    case KEY_DOWN: case KEY_SF: return bioskey::down;
    case KEY_LEFT: case KEY_SLEFT: return bioskey::left;
    case KEY_RIGHT: case KEY_SRIGHT: return bioskey::right;
    case KEY_IC: case KEY_SIC: return bioskey::ins;
    case KEY_DC: case KEY_SDC: return bioskey::del;
    default: return 0;
    }
}

}  // namespace

uint16_t biosKeyWord(bool isKeyCode, uint32_t code) {
    return isKeyCode ? keyCodeWord(code) : characterWord(code);
}

}  // namespace host
