#include "host/ascii_text.h"

#include <cstdint>
#include <cstring>

namespace host {

std::string asciiUpper(std::string_view text) {
    std::string s(text);
    for (char& c : s) c = static_cast<char>(asciiUpper(static_cast<unsigned char>(c)));
    return s;
}

bool equalsIgnoringAsciiCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    // Bytes that differ in more than the case bit never match: one pass without branches, eight
    // bytes at a time, rules out nearly every pair (a scan of a large player file compares each
    // name), whatever the optimiser makes of a byte loop.
    uint64_t diff = 0;
    size_t i = 0;
    for (; i + 8 <= a.size(); i += 8) {
        uint64_t x = 0, y = 0;
        std::memcpy(&x, a.data() + i, 8);
        std::memcpy(&y, b.data() + i, 8);
        diff |= (x ^ y) & ~0x2020202020202020ull;
    }
    for (; i < a.size(); ++i) diff |= (static_cast<unsigned char>(a[i]) ^ static_cast<unsigned char>(b[i])) & ~0x20u;
    if (diff != 0) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (asciiUpper(static_cast<unsigned char>(a[i])) != asciiUpper(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

namespace {
// A plain comparison loop: find_first_not_of asks memchr about every single character, which
// made trimming the dominant cost of scanning a large player file.
bool isBlank(char c, std::string_view blanks) {
    for (char b : blanks)
        if (c == b) return true;
    return false;
}
}  // namespace

std::string_view trimBlanks(std::string_view text, std::string_view blanks) {
    size_t first = 0, end = text.size();
    if (blanks.size() == 1) {  // spaces alone, nearly always: the player file's names
        const char blank = blanks[0];
        while (first < end && text[first] == blank) ++first;
        while (end > first && text[end - 1] == blank) --end;
        return text.substr(first, end - first);
    }
    while (first < end && isBlank(text[first], blanks)) ++first;
    while (end > first && isBlank(text[end - 1], blanks)) --end;
    return text.substr(first, end - first);
}

std::string_view trimTrailing(std::string_view text, std::string_view blanks) {
    size_t end = text.size();
    while (end > 0 && isBlank(text[end - 1], blanks)) --end;
    return text.substr(0, end);
}

}  // namespace host
