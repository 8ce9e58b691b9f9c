// The local video page: an 80x25 grid of (CP437 byte, attribute) cells and a cursor.
// One writer API (the member procedures) serves both the ANSI interpreter and direct
// cell writes, so every path onto the grid keeps the same rules.
#pragma once
#include <cstdint>
#include <string_view>

#include "host/ansi_parser.h"

namespace host {

constexpr int kRows = 25;
constexpr int kCols = 80;
constexpr uint8_t kPlainAttr = 0x07;  // light grey on black

struct Cell {
    uint8_t ch = ' ';
    uint8_t attr = kPlainAttr;
    bool operator==(const Cell&) const = default;
};

// The colour state that SGR sequences build up; the attribute is derived from it.
struct SgrState {
    uint8_t fg = 7, bg = 0;  // PC colour numbers 0-7
    bool bold = false, blink = false, reverse = false, conceal = false;
    uint8_t attribute() const;
};

struct TextScreen {
    Cell cells[kRows][kCols];
    int row = 0, col = 0;  // cursor, 0-based
    bool cursorVisible = true;
    int savedRow = 0, savedCol = 0;
    SgrState sgr;
    AnsiParser parser;
    uint32_t bells = 0;    // BEL bytes seen; the console sounds them
    uint64_t version = 0;  // bumped on every change, so a renderer can skip idle frames

    // Interpreter: bytes as the DOS console with ANSI.SYS would show them. With keepStatusRows,
    // a cursor found on row 24 or 25 before a byte scrolls rows 1-23 up and goes to the start of
    // row 23 first, so the status lines are never written.
    void write(std::string_view bytes, bool keepStatusRows = false);
    void keepInWindow();

    // Writer API.
    void putGlyph(uint8_t ch);                             // at the cursor, current colour, then advance
    void setCell(int r, int c, uint8_t ch);                // glyph only, the cell keeps its attribute
    void setCellAttr(int r, int c, uint8_t ch, uint8_t attr);
    void moveTo(int r, int c);                             // clamped to the screen
    void scrollUp(int top, int bottom, uint8_t fill);      // rows top..bottom up one line
    void clearRows(int top, int bottom, uint8_t fill);
    void eraseToEndOfLine();
    void lineFeed();
    void reset() { *this = TextScreen{}; }

    // Helpers for tests and renderers.
    std::string rowText(int r) const;  // the 80 bytes of a row
};

}  // namespace host
