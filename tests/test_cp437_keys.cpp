// The terminals' translations: PC glyphs to Unicode and typed characters back (one table for the
// sysop's terminal and a UTF-8 caller), terminal keys to BIOS key words, PC attributes to
// terminal colours.
#include <gtest/gtest.h>
#include <iconv.h>

#define NCURSES_WIDECHAR 1
#define NCURSES_NOMACROS 1
#include <curses.h>

#include <string>

#include "driver/caller_utf8.h"
#include "host/bios_keys.h"
#include "host/cp437.h"
#include "host/curses_console.h"
#include "host/key_map.h"

namespace {

struct KeyCase {
    const char* name;
    bool keyCode;
    uint32_t code;
    uint16_t word;  // 0: dropped
};

TEST(KeyMap, TerminalKeysBecomeBiosWords) {
    const KeyCase cases[] = {
        // Printable ASCII: US-layout scan code, shifted and unshifted alike.
        {"A", false, 'A', 0x1E41},
        {"a", false, 'a', 0x1E61},
        {"z", false, 'z', 0x2C7A},
        {"Q", false, 'Q', 0x1051},
        {"space", false, ' ', 0x3920},
        {"1", false, '1', 0x0231},
        {"!", false, '!', 0x0221},
        {"0", false, '0', 0x0B30},
        {"@", false, '@', 0x0340},
        {"-", false, '-', 0x0C2D},
        {"_", false, '_', 0x0C5F},
        {"=", false, '=', 0x0D3D},
        {"[", false, '[', 0x1A5B},
        {"}", false, '}', 0x1B7D},
        {";", false, ';', 0x273B},
        {"\"", false, '"', 0x2822},
        {"`", false, '`', 0x2960},
        {"~", false, '~', 0x297E},
        {"|", false, '|', 0x2B7C},
        {",", false, ',', 0x332C},
        {">", false, '>', 0x343E},
        {"?", false, '?', 0x353F},
        // Editing keys as the terminal sends them.
        {"Enter", false, 13, bioskey::enter},
        {"keypad Enter", true, KEY_ENTER, bioskey::enter},
        {"Esc", false, 27, bioskey::esc},
        {"Backspace (^H)", false, 8, bioskey::backspace},
        {"Backspace (DEL)", false, 127, bioskey::backspace},
        {"Backspace (key)", true, KEY_BACKSPACE, bioskey::backspace},
        {"Tab", false, 9, bioskey::tab},
        {"Shift-Tab", true, KEY_BTAB, bioskey::shiftTab},
        // Ctrl-letters: the letter's scan code.
        {"Ctrl-A", false, 1, 0x1E01},
        {"Ctrl-C", false, 3, 0x2E03},
        {"Ctrl-J", false, 10, 0x240A},
        {"Ctrl-K", false, 11, 0x250B},
        {"Ctrl-X", false, 24, 0x2D18},
        {"Ctrl-Z", false, 26, 0x2C1A},
        {"Ctrl-@", false, 0, 0x0300},
        // Function keys: scan 59-68, no character.
        {"F1", true, static_cast<uint32_t>(KEY_F(1)), bioskey::f1},
        {"F5", true, static_cast<uint32_t>(KEY_F(5)), bioskey::f5},
        {"F8", true, static_cast<uint32_t>(KEY_F(8)), bioskey::f8},
        {"F10", true, static_cast<uint32_t>(KEY_F(10)), bioskey::f10},
        {"F11", true, static_cast<uint32_t>(KEY_F(11)), 0},
        {"Shift-F1", true, static_cast<uint32_t>(KEY_F(13)), bioskey::shiftF1},
        {"Ctrl-F1", true, static_cast<uint32_t>(KEY_F(25)), bioskey::ctrlF1},
        {"Ctrl-F10", true, static_cast<uint32_t>(KEY_F(34)), bioskey::ctrlF10},
        {"Alt-F10", true, static_cast<uint32_t>(KEY_F(58)), 0x7100},
        // Cursor and editing keys.
        {"Home", true, KEY_HOME, bioskey::home},
        {"End", true, KEY_END, bioskey::end},
        {"PgUp", true, KEY_PPAGE, bioskey::pgup},
        {"PgDn", true, KEY_NPAGE, bioskey::pgdn},
        {"Up", true, KEY_UP, bioskey::up},
        {"Down", true, KEY_DOWN, bioskey::down},
        {"Left", true, KEY_LEFT, bioskey::left},
        {"Right", true, KEY_RIGHT, bioskey::right},
        {"Ins", true, KEY_IC, bioskey::ins},
        {"Del", true, KEY_DC, bioskey::del},
        // Non-ASCII characters: the PC byte that shows them, scan 0.
        {"e acute", false, 0x00E9, 0x0082},
        {"pound", false, 0x00A3, 0x009C},
        {"full block", false, 0x2588, 0x00DB},
        {"heart (a picture, not Ctrl-C)", false, 0x2665, 0},
        {"nbsp", false, 0x00A0, 0x00FF},
        // Unknown keys are dropped.
        {"euro sign", false, 0x20AC, 0},
        {"C1 control", false, 0x0085, 0},
        {"emoji", false, 0x1F600, 0},
        {"mouse", true, KEY_MOUSE, 0},
        {"resize", true, KEY_RESIZE, 0},
    };
    for (const KeyCase& c : cases)
        EXPECT_EQ(host::biosKeyWord(c.keyCode, c.code), c.word) << c.name;
}

TEST(KeyMap, EveryPrintableAsciiKeepsItsCharacterAndHasAScanCode) {
    for (uint32_t ch = 32; ch < 127; ++ch) {
        const uint16_t w = host::biosKeyWord(false, ch);
        EXPECT_EQ(w & 0xFF, ch) << ch;
        EXPECT_NE(w >> 8, 0) << ch;
    }
}

TEST(Cp437, GlyphsAsUnicode) {
    const struct {
        uint8_t byte;
        char32_t code;
    } cases[] = {
        {0x00, U' '},     {0x01, U'\u263A'}, {0x02, U'\u263B'}, {0x03, U'\u2665'}, {0x04, U'\u2666'},
        {0x05, U'\u2663'}, {0x06, U'\u2660'}, {0x07, U'\u2022'}, {0x0D, U'\u266A'}, {0x10, U'\u25BA'},
        {0x1A, U'\u2192'}, {0x1F, U'\u25BC'}, {0x20, U' '},      {0x41, U'A'},      {0x7E, U'~'},
        {0x7F, U'\u2302'}, {0x80, U'\u00C7'}, {0x9E, U'\u20A7'}, {0xB0, U'\u2591'}, {0xB3, U'\u2502'},
        {0xC4, U'\u2500'}, {0xC9, U'\u2554'}, {0xCD, U'\u2550'}, {0xDA, U'\u250C'}, {0xDB, U'\u2588'},
        {0xDC, U'\u2584'}, {0xDD, U'\u258C'}, {0xDE, U'\u2590'}, {0xDF, U'\u2580'}, {0xE1, U'\u00DF'},
        {0xE3, U'\u03C0'}, {0xFA, U'\u00B7'}, {0xFE, U'\u25A0'}, {0xFF, U'\u00A0'},
    };
    for (const auto& c : cases) EXPECT_EQ(host::cp437ToUnicode(c.byte), c.code) << int(c.byte);

    EXPECT_EQ(host::cp437ToUtf8(0x41), "A");
    EXPECT_EQ(host::cp437ToUtf8(0x00), " ");
    EXPECT_EQ(host::cp437ToUtf8(0x82), "\xC3\xA9");      // é
    EXPECT_EQ(host::cp437ToUtf8(0x03), "\xE2\x99\xA5");  // ♥
    EXPECT_EQ(host::cp437ToUtf8(0xFE), "\xE2\x96\xA0");  // ■
}

// glibc's own IBM437 table, to check the door's against (it knows no pictures for 0x00-0x1F).
std::string iconvCp437(uint8_t byte) {
    iconv_t cd = iconv_open("UTF-8", "IBM437");
    char in[1] = {static_cast<char>(byte)}, out[8];
    char* ip = in;
    char* op = out;
    size_t il = 1, ol = sizeof out;
    iconv(cd, &ip, &il, &op, &ol);
    iconv_close(cd);
    return std::string(out, sizeof out - ol);
}

std::string typedByCaller(std::string_view utf8) {
    std::string bytes(utf8);
    uint32_t code = 0;
    int pending = 0;
    bytes.resize(fromCallerUtf8(reinterpret_cast<uint8_t*>(bytes.data()), bytes.size(), code, pending));
    return bytes;
}

TEST(Cp437, EveryCodeShowsAndTypesAlikeOnTheSysopsTerminalAndForAUtf8Caller) {
    for (int b = 0; b < 256; ++b) {
        SCOPED_TRACE(b);
        const auto byte = static_cast<uint8_t>(b);
        const char32_t glyph = host::cp437ToUnicode(byte);
        const std::string_view utf8 = host::cp437ToUtf8(byte);
        if (b >= 0x80) {
            EXPECT_EQ(utf8, iconvCp437(byte));
        }
        if (b >= 0x20 && b < 0x7F) {
            EXPECT_EQ(glyph, char32_t(b));
        }
        // Typing the glyph gives the byte back, except for the pictures of control codes (and
        // NUL's blank, which is a space).
        const bool picture = (b > 0 && b < 0x20) || b == 0x7F;
        const int key = b == 0 ? ' ' : picture ? -1 : b;
        EXPECT_EQ(host::typedCp437(glyph), key);
        const uint16_t word = host::biosKeyWord(false, glyph);
        EXPECT_EQ(word == 0 ? -1 : word & 0xFF, key) << "the sysop's keyboard";
        EXPECT_EQ(typedByCaller(utf8), key < 0 ? "" : std::string(1, static_cast<char>(key))) << "a UTF-8 caller";
    }
    // Look-alikes keyboards produce for the PC's Greek letters reach the door from either side.
    const struct { char32_t typed; const char* utf8; uint8_t byte; } alikes[] = {
        {U'\u03B2', "\u03B2", 0xE1},  // Greek beta for the sharp s
        {U'\u03BC', "\u03BC", 0xE6},  // Greek mu for micro
        {U'\u2126', "\u2126", 0xEA},  // the ohm sign for omega
    };
    for (const auto& a : alikes) {
        EXPECT_EQ(host::biosKeyWord(false, a.typed), a.byte) << a.utf8;
        EXPECT_EQ(typedByCaller(a.utf8), std::string(1, static_cast<char>(a.byte))) << a.utf8;
    }
    EXPECT_EQ(host::typedCp437(U'\r'), 13);
    EXPECT_EQ(host::typedCp437(U'\u20AC'), -1);
    EXPECT_EQ(host::typedCp437(0x110000), -1);
}

TEST(TerminalStyle, PcAttributesOnTerminalsOf16And8AndNoColours) {
    using host::TerminalStyle;
    const struct {
        uint8_t attribute;
        int colours;
        TerminalStyle style;
    } cases[] = {
        {0x07, 16, {COLOR_WHITE, COLOR_BLACK}},
        {0x01, 16, {COLOR_BLUE, COLOR_BLACK}},  // the PC counts blue first, ANSI red first
        {0x02, 16, {COLOR_GREEN, COLOR_BLACK}},
        {0x03, 16, {COLOR_CYAN, COLOR_BLACK}},
        {0x04, 16, {COLOR_RED, COLOR_BLACK}},
        {0x05, 16, {COLOR_MAGENTA, COLOR_BLACK}},
        {0x06, 16, {COLOR_YELLOW, COLOR_BLACK}},  // brown
        {0x0C, 16, {COLOR_RED + 8, COLOR_BLACK}},
        {0x0E, 16, {COLOR_YELLOW + 8, COLOR_BLACK}},
        {0x1F, 256, {COLOR_WHITE + 8, COLOR_BLUE}},
        {0x4E, 16, {COLOR_YELLOW + 8, COLOR_RED}},
        {0x30, 16, {COLOR_BLACK, COLOR_CYAN}},
        {0x60, 16, {COLOR_BLACK, COLOR_YELLOW}},
        {0x70, 16, {COLOR_BLACK, COLOR_WHITE}},
        {0x8C, 16, {COLOR_RED + 8, COLOR_BLACK, false, true}},
        {0xF0, 16, {COLOR_BLACK, COLOR_WHITE, false, true}},  // bit 7 blinks, the background stays grey
        {0x0E, 8, {COLOR_YELLOW, COLOR_BLACK, true}},
        {0x09, 8, {COLOR_BLUE, COLOR_BLACK, true}},
        {0x14, 8, {COLOR_RED, COLOR_BLUE}},
        {0x07, 0, {}},
        {0x0F, 0, {COLOR_WHITE, COLOR_BLACK, true}},
        {0x70, 0, {COLOR_WHITE, COLOR_BLACK, false, false, true}},
    };
    for (const auto& c : cases) {
        const TerminalStyle got = host::terminalStyle(c.attribute, c.colours);
        EXPECT_EQ(got, c.style) << std::hex << int(c.attribute) << " on " << std::dec << c.colours
                                << " colours: fg " << got.fg << " bg " << got.bg << " bold " << got.bold
                                << " blink " << got.blink << " reverse " << got.reverse;
    }
}

}  // namespace
