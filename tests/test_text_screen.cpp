// The interpreter as scripts: push these bytes (possibly split), expect these cells and cursor.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/text_screen.h"

using host::TextScreen;

namespace {

struct Expect {
    int row, col;          // 0-based cell to check
    std::string text;      // bytes expected from there on
    int attr = -1;         // attribute of the first of them, when >= 0
};

struct Script {
    const char* name;
    std::vector<std::string> pushes;  // each is one write: split sequences across them
    std::vector<Expect> cells;
    int cursorRow, cursorCol;
};

const std::string E = "\x1b";

const Script kScripts[] = {
    {"plain text", {"Hello"}, {{0, 0, "Hello", 0x07}}, 0, 5},
    {"CR LF", {"ab\r\ncd"}, {{0, 0, "ab"}, {1, 0, "cd"}}, 1, 2},
    {"backspace moves without erasing", {"abc\b\bX"}, {{0, 0, "aXc"}}, 0, 2},
    {"backspace at column 1 stays", {"\bZ"}, {{0, 0, "Z"}}, 0, 1},
    {"tab to the next multiple of eight", {"ab\tc"}, {{0, 0, "ab      c"}}, 0, 9},
    {"control bytes are glyphs", {std::string("\x01\x03\x1f\x7f", 4)}, {{0, 0, "\x01\x03\x1f\x7f"}}, 0, 4},
    {"bell is not a glyph", {"a\ab"}, {{0, 0, "ab"}}, 0, 2},
    {"CUP H and f", {E + "[5;12HX" + E + "[2;3fY"}, {{4, 11, "X"}, {1, 2, "Y"}}, 1, 3},
    {"CUP defaults to home", {"abc" + E + "[HZ"}, {{0, 0, "Zbc"}}, 0, 1},
    {"CUP clamps; the last cell scrolls the page", {E + "[99;99HQ"}, {{23, 79, "Q"}}, 24, 0},
    {"cursor moves", {E + "[10;10H" + E + "[2A" + E + "[3C" + E + "[1B" + E + "[4DX"},
     {{8, 8, "X"}}, 8, 9},
    {"cursor moves clamp at edges", {E + "[5A" + E + "[5D" + "X"}, {{0, 0, "X"}}, 0, 1},
    {"ED 2J clears and homes", {"junk" + E + "[3;3H" + E + "[2JZ"}, {{0, 0, "Z   "}}, 0, 1},
    {"EL erases to end of line", {"abcdef" + E + "[1;3H" + E + "[K"}, {{0, 0, "ab    "}}, 0, 2},
    {"save and restore", {E + "[3;4H" + E + "[s" + E + "[10;10HA" + E + "[uB"}, {{2, 3, "B"}, {9, 9, "A"}}, 2, 4},
    {"SGR colours", {E + "[0;1;33;44mY"}, {{0, 0, "Y", 0x1E}}, 0, 1},
    {"SGR reset by empty m", {E + "[1;31m" + E + "[mN"}, {{0, 0, "N", 0x07}}, 0, 1},
    {"SGR blink", {E + "[5;32mB"}, {{0, 0, "B", 0x82}}, 0, 1},
    {"SGR reverse", {E + "[0;7mR"}, {{0, 0, "R", 0x70}}, 0, 1},
    {"SGR concealed", {E + "[0;8;41mC"}, {{0, 0, "C", 0x44}}, 0, 1},
    {"split inside a sequence", {E, "[1;", "31", "mX"}, {{0, 0, "X", 0x0C}}, 0, 1},
    {"split between ESC and [", {"a" + E, "[2;2Hb"}, {{0, 0, "a"}, {1, 1, "b"}}, 1, 2},
    {"music is swallowed", {E + "[MBT180o2P2L8GGG\x0e" + "ok"}, {{0, 0, "ok "}}, 0, 2},
    {"music split across writes", {E + "[MBT1", "80L8G", "\x0eok"}, {{0, 0, "ok "}}, 0, 2},
    {"unknown escape shows both bytes", {E + "Q"}, {{0, 0, "\x1bQ"}}, 0, 2},
    {"wrap at column 80", {std::string(80, 'x') + "y"}, {{0, 79, "x"}, {1, 0, "y"}}, 1, 1},
    {"line feed on the last row scrolls", {E + "[25;1HA\nB"}, {{23, 0, "A"}, {24, 1, "B"}}, 24, 2},
};

class InterpreterScript : public ::testing::TestWithParam<Script> {};

TEST_P(InterpreterScript, CellsAndCursor) {
    const Script& s = GetParam();
    TextScreen screen;
    for (const std::string& p : s.pushes) screen.write(p);
    for (const Expect& e : s.cells) {
        EXPECT_EQ(screen.rowText(e.row).substr(e.col, e.text.size()), e.text) << "row " << e.row;
        if (e.attr >= 0) {
            EXPECT_EQ(screen.cells[e.row][e.col].attr, e.attr) << "row " << e.row;
        }
    }
    EXPECT_EQ(screen.row, s.cursorRow);
    EXPECT_EQ(screen.col, s.cursorCol);
}

INSTANTIATE_TEST_SUITE_P(Scripts, InterpreterScript, ::testing::ValuesIn(kScripts),
                         [](const auto& info) {
                             std::string n = info.param.name;
                             for (char& c : n)
                                 if (!isalnum(static_cast<unsigned char>(c))) c = '_';
                             return n;
                         });

TEST(Interpreter, BellsAreCounted) {
    TextScreen screen;
    screen.write("\a\a");
    EXPECT_EQ(screen.bells, 2u);
}

TEST(Interpreter, EveryByteAndCutSequencesAreSafe) {
    // Every byte value, unterminated sequences, runaway parameters and a flood: no crash, the
    // cursor stays on the page and a plain write afterwards still lands.
    TextScreen screen;
    std::string all;
    for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
    for (int i = 0; i < 50; ++i) screen.write(all);
    screen.write("\x1b[" + std::string(5000, '9') + ";" + std::string(100, ';') + "H");
    screen.write("\x1b[M" + std::string(5000, 'A'));  // music that never ends
    screen.write("\x1b[");
    screen.write("0mOK");
    EXPECT_GE(screen.row, 0);
    EXPECT_LT(screen.row, host::kRows);
    EXPECT_LT(screen.col, host::kCols);
    const int c = screen.col;
    EXPECT_EQ(screen.rowText(screen.row).substr(c - 2, 2), "OK");
}

TEST(WriterApi, SetCellKeepsAttribute) {
    TextScreen screen;
    screen.setCellAttr(23, 0, ' ', 0x70);
    screen.setCell(23, 0, 'S');
    EXPECT_EQ(screen.cells[23][0].ch, 'S');
    EXPECT_EQ(screen.cells[23][0].attr, 0x70);
}

}  // namespace
