// Letters and blanks as the PC's programs know them: ASCII only, whatever locale the sysop's
// terminal has set (a locale's upper-casing would turn code page 437 bytes into other bytes).
#pragma once
#include <string>
#include <string_view>

namespace host {

// 'a'-'z' become 'A'-'Z'; every other code (key codes above 255 included) stays.
constexpr int asciiUpper(int c) { return c >= 'a' && c <= 'z' ? c - ('a' - 'A') : c; }
std::string asciiUpper(std::string_view text);
bool equalsIgnoringAsciiCase(std::string_view a, std::string_view b);

// The text without the characters of `blanks` at its start and end, or at its end only.
std::string_view trimBlanks(std::string_view text, std::string_view blanks = " ");
std::string_view trimTrailing(std::string_view text, std::string_view blanks = " ");

}  // namespace host
