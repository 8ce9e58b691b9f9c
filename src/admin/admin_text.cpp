#include "admin/admin_text.h"

#include <algorithm>

#include "admin/admin_store.h"
#include "driver/caller_utf8.h"
#include "game/player_file.h"
#include "host/ascii_text.h"
#include "host/cp437.h"

std::string nameArgument(const std::string& arg) {
    // The door's own decoding of typed UTF-8; a character it has to drop makes the name unusable.
    std::string bytes = arg;
    uint32_t code = 0;
    int pending = 0;
    const size_t kept = fromCallerUtf8(reinterpret_cast<uint8_t*>(bytes.data()), bytes.size(), code, pending);
    const auto typed = std::count_if(arg.begin(), arg.end(), [](char c) { return (static_cast<uint8_t>(c) & 0xC0) != 0x80; });
    if (static_cast<size_t>(typed) != kept || pending != 0)
        throw AdminError{adminexit::usage, "the name \"" + arg + "\" holds a character code page 437 has no byte for"};
    bytes.resize(kept);
    for (char c : bytes)
        if (!isNameByte(static_cast<uint8_t>(c))) {
            char hex[8];
            std::snprintf(hex, sizeof hex, "0x%02X", static_cast<uint8_t>(c));
            throw AdminError{adminexit::usage, "the name given holds the control byte " + std::string(hex)};
        }
    const std::string name(host::trimBlanks(bytes));
    if (name.empty()) throw AdminError{adminexit::usage, "a player's name cannot be empty"};
    if (name.size() > 30)
        throw AdminError{adminexit::usage, "the name \"" + arg + "\" is " + std::to_string(name.size()) +
                                               " characters long; the player file keeps 30"};
    return name;
}

size_t appendUtf8(std::string& out, std::string_view cp437) {
    host::appendCp437AsUtf8(out, cp437);
    return cp437.size();
}

std::string utf8Text(std::string_view cp437) {
    std::string out;
    appendUtf8(out, cp437);
    return out;
}

void appendPadded(std::string& out, std::string_view cp437, size_t width) {
    const size_t chars = appendUtf8(out, cp437);
    if (chars < width) out.append(width - chars, ' ');
}

void appendJson(std::string& out, std::string_view cp437) {
    out += '"';
    for (char c : cp437) {
        if (c == '"' || c == '\\') out += '\\';
        appendUtf8(out, std::string_view(&c, 1));
    }
    out += '"';
}

std::string fieldText(const char* field, size_t width) {
    return utf8Text(host::trimBlanks(std::string_view(field, width)));
}
