// Code page 437, the PC's character set, and Unicode: how each byte looks on a modern terminal
// and which byte a character typed there becomes. The one table for the sysop's terminal and for
// a caller whose terminal speaks UTF-8.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace host {

// The glyph the PC shows for the byte. Bytes below 32 and 0x7F are the PC's pictures (smileys,
// card suits, arrows, the house); 0x00 shows as a space and 0xFF as a no-break space.
char32_t cp437ToUnicode(uint8_t byte);

// The same glyph as UTF-8 (one to three bytes), for a terminal or a caller that speaks UTF-8.
std::string_view cp437ToUtf8(uint8_t byte);
// A text in code page 437 (a caller's name), appended to `out` as UTF-8.
void appendCp437AsUtf8(std::string& out, std::string_view cp437);

// The byte a typed character becomes as a key, on the sysop's keyboard and from a UTF-8 caller
// alike, or -1 when it becomes none. U+0000-U+007F are the bytes themselves (so Enter and Ctrl-C
// stay keys); a glyph of the upper half is its byte, and so are a few look-alikes that keyboards
// produce for one (Greek beta for the sharp s, micro, the ohm sign). The pictures the PC shows
// for control codes are no keys: a typed heart is not Ctrl-C.
int typedCp437(char32_t code);

}  // namespace host
