// For a caller whose terminal speaks UTF-8 (--utf8): the door's code page 437 bytes become
// UTF-8 on the way out, and keys typed as UTF-8 come in as the code page 437 byte for them.
// The glyphs and the rule for typed keys are the host's code page table, as on the sysop's side.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// Output: bytes the caller's terminal acts on (NUL, BEL, BS, TAB, LF, FF, CR, SO ending ANSI
// music, ESC and its sequences) stay as they are; every other byte becomes its glyph's UTF-8.
std::string toCallerUtf8(std::string_view bytes);

// Input, decoded in place: `data` holds `length` bytes just received; `code`/`pending` carry a
// character cut between two reads. Returns the number of code page 437 bytes left at the
// front. Characters that become no key and malformed UTF-8 are dropped.
size_t fromCallerUtf8(uint8_t* data, size_t length, uint32_t& code, int& pending);
