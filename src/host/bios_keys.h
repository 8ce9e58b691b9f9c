// The PC keyboard BIOS's key words (scan code x 256 + character code) for the keys the door
// gives a meaning: one set of names for the sysop terminal's key map, the kit and the tests.
#pragma once
#include <cstdint>

namespace bioskey {

inline constexpr uint16_t esc = 0x011B, enter = 0x1C0D, backspace = 0x0E08, space = 0x3920;
inline constexpr uint16_t tab = 0x0F09, shiftTab = 0x0F00;
inline constexpr uint16_t f1 = 0x3B00, f5 = 0x3F00, f8 = 0x4200, f10 = 0x4400;
// Shift-, Ctrl- and Alt-F1; F2 onwards follow each in scan-code order.
inline constexpr uint16_t shiftF1 = 0x5400, ctrlF1 = 0x5E00, altF1 = 0x6800;
inline constexpr uint16_t ctrlF10 = 0x6700;
inline constexpr uint16_t home = 0x4700, end = 0x4F00, pgup = 0x4900, pgdn = 0x5100;
inline constexpr uint16_t up = 0x4800, down = 0x5000, left = 0x4B00, right = 0x4D00;
inline constexpr uint16_t ins = 0x5200, del = 0x5300;
// Ctrl-Break leaves a word of all zeros in the type-ahead buffer.
inline constexpr uint16_t ctrlBreak = 0x0000;

constexpr uint8_t scanOf(uint16_t word) { return static_cast<uint8_t>(word >> 8); }

// What KEYREAD gives for a word: the character code, or 256 + scan code for a key without one.
constexpr int16_t readCode(uint16_t word) {
    return static_cast<int16_t>((word & 0xFF) != 0 ? (word & 0xFF) : 256 + (word >> 8));
}

}  // namespace bioskey

// The codes GETKEY and KEYREAD give for the control keys the door acts on: their character codes.
namespace keycode {
inline constexpr int16_t backspace = 8, ctrlK = 11, enter = 13, ctrlX = 24, esc = 27, del = 127;
}  // namespace keycode
