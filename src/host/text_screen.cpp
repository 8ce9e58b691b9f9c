/*
 * Keeps a text page of cells, each a glyph and a PC attribute byte, with a cursor, and applies
 * bytes to it through the ANSI parser. write hands each parser event to an Interpreter, which
 * prints glyphs, handles control bytes and interprets the CSI commands for cursor moves, erasing,
 * colour and saving the cursor. Every change bumps `version`. With keepStatusRows, the cursor is
 * held above row 23, so output scrolls only rows 0 to 22 and leaves the rows below them alone.
 */
#include "host/text_screen.h"

#include <algorithm>
#include <string>

namespace host {

namespace {
// ANSI colour order (black, red, green, yellow, blue, magenta, cyan, white) to PC colour numbers.
constexpr uint8_t kAnsiToPc[8] = {0, 4, 2, 6, 1, 5, 3, 7};

// Lives only for one write call and changes the screen it was given directly.
struct Interpreter final : AnsiSink {
    TextScreen& s;
    bool window;
    Interpreter(TextScreen& screen, bool keepStatusRows) : s(screen), window(keepStatusRows) {}

    void beforeByte() override {
        if (window) s.keepInWindow();
    }

    void print(uint8_t glyph) override { s.putGlyph(glyph); }

    void printRun(const uint8_t* glyphs, size_t n) override {
        // Read once, since no SGR sequence can come inside a run of glyphs.
        const uint8_t attr = s.sgr.attribute();
        while (n > 0) {
            // The row only changes at a wrap, so the window test is needed only there.
            if (window) s.keepInWindow();
            // The run is cut at the end of the row: with 5 columns left and 8 glyphs, 5 go on this
            // row, a line feed follows, and 3 start the next row at column 0.
            const size_t take = std::min<size_t>(n, kCols - s.col);
            for (size_t i = 0; i < take; ++i) s.cells[s.row][s.col + i] = Cell{glyphs[i], attr};
            s.col += static_cast<int>(take);
            glyphs += take;
            n -= take;
            ++s.version;
            if (s.col >= kCols) {
                s.col = 0;
                s.lineFeed();
            }
        }
    }

    void control(uint8_t c) override {
        switch (c) {
        case 7: ++s.bells; ++s.version; break;
        // Backspace moves left without erasing and stops at column 0.
        case 8: if (s.col > 0) --s.col; ++s.version; break;
        case 9:
            // DOS expands a tab into blanks up to the next multiple of eight.
            do s.putGlyph(' '); while (s.col % 8 != 0 && s.col != 0);
            break;
        case 10: s.lineFeed(); break;
        case 13: s.col = 0; ++s.version; break;
        default: break;
        }
    }

    // A missing, zero or negative parameter takes the default, so ESC[0A moves up one row, as
    // ESC[A does.
    static int arg(const int* p, int n, int i, int dflt) {
        return (i < n && p[i] > 0) ? p[i] : dflt;
    }

    void sgr(const int* p, int n) {
        if (n == 0) { s.sgr = SgrState{}; return; }
        for (int i = 0; i < n; ++i) {
            // A negative parameter counts as 0 and resets all attributes.
            const int v = p[i] < 0 ? 0 : p[i];
            SgrState& g = s.sgr;
            if (v == 0) g = SgrState{};
            else if (v == 1) g.bold = true;
            else if (v == 5) g.blink = true;
            else if (v == 7) g.reverse = true;
            else if (v == 8) g.conceal = true;
            else if (v >= 30 && v <= 37) g.fg = kAnsiToPc[v - 30];
            else if (v >= 40 && v <= 47) g.bg = kAnsiToPc[v - 40];
            // 4 (underline) has no look on a colour adapter; others are ignored like ANSI.SYS does
        }
    }

    void csi(char final, const int* p, int n) override {
        switch (final) {
        case 'H': case 'f':
            // Row and column are 1-based in the sequence; moveTo clamps anything off the page.
            s.moveTo(arg(p, n, 0, 1) - 1, arg(p, n, 1, 1) - 1);
            break;
        case 'A': s.moveTo(s.row - arg(p, n, 0, 1), s.col); break;
        case 'B': s.moveTo(s.row + arg(p, n, 0, 1), s.col); break;
        case 'C': s.moveTo(s.row, s.col + arg(p, n, 0, 1)); break;
        case 'D': s.moveTo(s.row, s.col - arg(p, n, 0, 1)); break;
        case 'J':
            // Only ESC[2J clears, and it homes the cursor; any other J form is ignored.
            if (n >= 1 && p[0] == 2) {
                s.clearRows(0, kRows - 1, s.sgr.attribute());
                s.moveTo(0, 0);
            }
            break;
        case 'K': s.eraseToEndOfLine(); break;
        case 'm': sgr(p, n); break;
        case 's': s.savedRow = s.row; s.savedCol = s.col; break;
        case 'u': s.moveTo(s.savedRow, s.savedCol); break;
        default: break;
        }
    }
};
}  // namespace

// The swap for reverse comes before conceal, so concealed text takes the colour it is drawn on.
// Bold white on blue: 0x10 | 0x08 | 7 = 0x1F.
uint8_t SgrState::attribute() const {
    uint8_t f = fg, b = bg;
    if (reverse) std::swap(f, b);
    if (conceal) f = b;
    return static_cast<uint8_t>((blink ? 0x80 : 0) | (b << 4) | (bold ? 0x08 : 0) | f);
}

void TextScreen::write(std::string_view bytes, bool keepStatusRows) {
    Interpreter sink(*this, keepStatusRows);
    parser.push(bytes, sink);
}

void TextScreen::keepInWindow() {
    // The cursor also returns to column 0, not only to row 22.
    if (row >= 23) {
        scrollUp(0, 22, kPlainAttr);
        moveTo(22, 0);
    }
}

void TextScreen::putGlyph(uint8_t ch) {
    cells[row][col] = Cell{ch, sgr.attribute()};
    ++version;
    if (++col >= kCols) {
        col = 0;
        lineFeed();
    }
}

void TextScreen::lineFeed() {
    // On the last row the whole page scrolls and the cursor row stays; the column is never changed
    // here.
    if (row >= kRows - 1) {
        scrollUp(0, kRows - 1, kPlainAttr);
    } else {
        ++row;
    }
    ++version;
}

// Only the glyph changes; the cell keeps its attribute. A position off the page is ignored.
void TextScreen::setCell(int r, int c, uint8_t ch) {
    if (r < 0 || r >= kRows || c < 0 || c >= kCols) return;
    cells[r][c].ch = ch;
    ++version;
}

void TextScreen::setCellAttr(int r, int c, uint8_t ch, uint8_t attr) {
    if (r < 0 || r >= kRows || c < 0 || c >= kCols) return;
    cells[r][c] = Cell{ch, attr};
    ++version;
}

void TextScreen::moveTo(int r, int c) {
    row = std::clamp(r, 0, kRows - 1);
    col = std::clamp(c, 0, kCols - 1);
    ++version;
}

void TextScreen::scrollUp(int top, int bottom, uint8_t fill) {
    top = std::max(top, 0);
    bottom = std::min(bottom, kRows - 1);
    // Each row takes the one below it, top first, so nothing is copied over before it is read.
    for (int r = top; r < bottom; ++r) std::copy(cells[r + 1], cells[r + 1] + kCols, cells[r]);
    if (bottom >= top) std::fill(cells[bottom], cells[bottom] + kCols, Cell{' ', fill});
    ++version;
}

void TextScreen::clearRows(int top, int bottom, uint8_t fill) {
    for (int r = std::max(top, 0); r <= std::min(bottom, kRows - 1); ++r)
        std::fill(cells[r], cells[r] + kCols, Cell{' ', fill});
    ++version;
}

void TextScreen::eraseToEndOfLine() {
    std::fill(cells[row] + col, cells[row] + kCols, Cell{' ', sgr.attribute()});
    ++version;
}

std::string TextScreen::rowText(int r) const {
    std::string out(kCols, ' ');
    for (int c = 0; c < kCols; ++c) out[c] = static_cast<char>(cells[r][c].ch);
    return out;
}

}  // namespace host
