// Upper-casing and trimming as the door does them everywhere: ASCII letters and blanks only.
#include <gtest/gtest.h>

#include "host/ascii_text.h"

TEST(AsciiText, OnlyTheAsciiLettersChangeCase) {
    // Code page 437 letters (0x80-0xFF) are not the locale's letters: they stay as they are.
    std::string all, expected;
    for (int b = 0; b < 256; ++b) {
        all += static_cast<char>(b);
        expected += static_cast<char>(b >= 'a' && b <= 'z' ? b - 32 : b);
    }
    EXPECT_EQ(host::asciiUpper(all), expected);
    EXPECT_EQ(host::asciiUpper(0x13B), 0x13B) << "a key code above 255 is no letter";
    EXPECT_TRUE(host::equalsIgnoringAsciiCase("door.sys", "DOOR.SYS"));
    EXPECT_FALSE(host::equalsIgnoringAsciiCase("\x82", "\x90")) << "e acute and E acute are distinct bytes";
    EXPECT_FALSE(host::equalsIgnoringAsciiCase("door.sy", "door.sys"));
}

TEST(AsciiText, Trimming) {
    const struct { std::string_view in, both, trailing; } cases[] = {
        {"", "", ""},
        {"   ", "", ""},
        {"  JOHN DOE  ", "JOHN DOE", "  JOHN DOE"},
        {"JOHN", "JOHN", "JOHN"},
        {"\tJOHN \t", "\tJOHN \t", "\tJOHN \t"},  // only blanks count unless told otherwise
        {std::string_view("A \0", 3), std::string_view("A \0", 3), std::string_view("A \0", 3)},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(host::trimBlanks(c.in), c.both) << "[" << c.in << "]";
        EXPECT_EQ(host::trimTrailing(c.in), c.trailing) << "[" << c.in << "]";
    }
    EXPECT_EQ(host::trimTrailing("D:\\BBS\\ \t", " \t"), "D:\\BBS\\");
}
