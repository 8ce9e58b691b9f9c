// Names and texts between the sysop's UTF-8 terminal and the door's code page 437 files.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "host/name_bytes.h"

// A player's name given on the command line, as the file holds it: the characters typed
// (UTF-8) in code page 437, without leading and trailing spaces. Throws AdminError (a usage
// error) for an empty name, a name longer than the 30 bytes the file keeps, a control byte,
// or a character code page 437 has no byte for.
std::string nameArgument(const std::string& arg);

// Bytes a name may hold: what the door keeps when it reads a caller's name (host/name_bytes.h):
// the glyphs below 32 such as the card suits stay, the bytes a terminal acts on do not.
inline bool isNameByte(uint8_t b) { return !host::actsOnTerminal(b); }

// Code page 437 text for a UTF-8 terminal: every byte as the PC shows it (NUL as a space), so
// no byte of a name can act on the terminal.
std::string utf8Text(std::string_view cp437);
// The same appended to out; gives the number of characters appended.
size_t appendUtf8(std::string& out, std::string_view cp437);
// The same filled with spaces to `width` characters.
void appendPadded(std::string& out, std::string_view cp437, size_t width);
// The same as a JSON string ("..." with quotes and backslashes escaped).
void appendJson(std::string& out, std::string_view cp437);
// A field of a record (space-filled) without its padding, for a UTF-8 terminal.
std::string fieldText(const char* field, size_t width);
