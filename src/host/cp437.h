// Code page 437, the PC's character set, and Unicode: how each byte looks on a modern terminal
// and which byte a Unicode character typed there stands for.
#pragma once
#include <cstdint>
#include <string_view>

namespace host {

// The glyph the PC shows for the byte. Bytes below 32 and 0x7F are the PC's pictures (smileys,
// card suits, arrows, the house); 0x00 shows as a space and 0xFF as a no-break space.
char32_t cp437ToUnicode(uint8_t byte);

// The same glyph as UTF-8 (one to three bytes), for a terminal or a caller that speaks UTF-8.
std::string_view cp437ToUtf8(uint8_t byte);

// The byte that shows the character, or -1 when code page 437 has none. U+0000-U+007F are the
// bytes themselves (so control characters stay controls); a few look-alikes that terminals and
// keyboards produce (Greek beta for the sharp s, the ohm sign, micro) map to the PC's glyph.
int unicodeToCp437(char32_t code);

}  // namespace host
