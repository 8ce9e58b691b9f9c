// The UTF-8 caller option: code page 437 out as UTF-8, UTF-8 keys in as code page 437.
#include "door_fixture.h"
#include "driver/caller_utf8.h"
#include "driver/idle.h"

namespace {
std::string decode(std::string bytes, uint32_t& code, int& pending) {
    const size_t n = fromCallerUtf8(reinterpret_cast<uint8_t*>(bytes.data()), bytes.size(), code, pending);
    return bytes.substr(0, n);
}
}  // namespace

TEST(CallerUtf8, OutputTable) {
    const struct { std::string in, out; const char* what; } cases[] = {
        {"\x03\x04\x05\x06", "\u2665\u2666\u2663\u2660", "suits"},
        {"\xC9\xCD\xBB\xBA\xC8\xBC", "\u2554\u2550\u2557\u2551\u255A\u255D", "double box"},
        {"\xDB\xDC\xDF\xDD\xDE\xB0\xB1\xB2", "\u2588\u2584\u2580\u258C\u2590\u2591\u2592\u2593", "blocks"},
        {"\x1b[0;1;33m\x1b[12;30Hx", "\x1b[0;1;33m\x1b[12;30Hx", "ANSI sequences pass"},
        {"\r\n\b \b\a\t\f", "\r\n\b \b\a\t\f", "controls pass"},
        {"\x1b[MFT120L8CDE\x0e", "\x1b[MFT120L8CDE\x0e", "ANSI music ends in SO"},
        {std::string("\0", 1), std::string("\0", 1), "NUL"},
        {"\x01\x18\x19\x7f", "\u263A\u2191\u2193\u2302", "other low glyphs"},
        {"\xff", "\u00A0", "0xFF"},
    };
    for (const auto& c : cases) EXPECT_EQ(toCallerUtf8(c.in), c.out) << c.what;
}

TEST(CallerUtf8, InputTable) {
    const struct { std::string in, out; const char* what; } cases[] = {
        {"abc\r", "abc\r", "ASCII passes"},
        {"\u00E9\u00A3\u00F1", "\x82\x9C\xA4", "letters code page 437 has"},
        {"\u2588", "\xDB", "a block"},
        {"\u20AC", "", "the euro sign has no byte: dropped"},
        {"\U0001F600x", "x", "four-byte characters dropped"},
        {"\xC3x", "x", "a character broken off"},
        {"\x80\xBFy", "y", "stray continuation bytes"},
        {"\xFF\xFEz", "z", "bytes UTF-8 never uses"},
        {"\u03B2\u00B5\u03BC\u2126", "\xE1\xE6\xE6\xEA", "beta, micro (both signs), ohm"},
        {"\u2665\u2302", "", "pictures of control codes are no keys"},
        {"\xC0\x83\xE0\x80\x8D", "", "ASCII controls spelt in more bytes"},
    };
    for (const auto& c : cases) {
        uint32_t code = 0;
        int pending = 0;
        EXPECT_EQ(decode(c.in, code, pending), c.out) << c.what;
    }
    uint32_t code = 0;
    int pending = 0;
    EXPECT_EQ(decode("a\xC3", code, pending), "a");
    EXPECT_EQ(decode("\xA9" "b", code, pending), "\x82" "b") << "a character cut between two reads";
}

class Utf8Caller : public DoorTest {};

TEST_F(Utf8Caller, TheDriverTranslatesBothWays) {
    connectCaller();
    port.utf8 = true;
    CONWRITE("\x1b[0;1;36m\xC9\xCD\xBB \x03");
    waitForInput(WaitFor::either);
    EXPECT_EQ(line.sent, "\x1b[0;1;36m\u2554\u2550\u2557 \u2665");
    EXPECT_EQ(row(1).substr(0, 5), "\xC9\xCD\xBB \x03") << "the local screen keeps code page 437";
    line.feed("\u00E9q");
    EXPECT_EQ(COMRECV(), 0x82);
    EXPECT_EQ(COMRECV(), 'q');
    EXPECT_EQ(COMRECV(), -1);
}
