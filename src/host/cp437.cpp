#include "host/cp437.h"

#include <algorithm>
#include <array>
#include <utility>

namespace host {

namespace {

// Index = byte. 0x20-0x7E are ASCII and filled in below; the rest are the PC's glyphs.
constexpr std::array<char32_t, 256> makeGlyphs() {
    std::array<char32_t, 256> t{};
    constexpr char32_t low[32] = {
        0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022,  // 00-07
        0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,  // 08-0F
        0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,  // 10-17
        0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,  // 18-1F
    };
    constexpr char32_t high[128] = {
        0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,  // 80-87
        0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,  // 88-8F
        0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,  // 90-97
        0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,  // 98-9F
        0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,  // A0-A7
        0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,  // A8-AF
        0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,  // B0-B7
        0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,  // B8-BF
        0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,  // C0-C7
        0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,  // C8-CF
        0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,  // D0-D7
        0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,  // D8-DF
        0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,  // E0-E7
        0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,  // E8-EF
        0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,  // F0-F7
        0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,  // F8-FF
    };
    for (int i = 0; i < 32; ++i) t[i] = low[i];
    for (int i = 32; i < 127; ++i) t[i] = static_cast<char32_t>(i);
    t[127] = 0x2302;
    for (int i = 0; i < 128; ++i) t[128 + i] = high[i];
    return t;
}

constexpr std::array<char32_t, 256> kGlyphs = makeGlyphs();

struct Utf8Glyph {
    char bytes[3] = {};
    uint8_t length = 0;
};

constexpr std::array<Utf8Glyph, 256> makeUtf8() {
    std::array<Utf8Glyph, 256> t{};
    for (int i = 0; i < 256; ++i) {
        const char32_t c = kGlyphs[i];
        Utf8Glyph& g = t[i];
        if (c < 0x80) {
            g.bytes[0] = static_cast<char>(c);
            g.length = 1;
        } else if (c < 0x800) {
            g.bytes[0] = static_cast<char>(0xC0 | (c >> 6));
            g.bytes[1] = static_cast<char>(0x80 | (c & 0x3F));
            g.length = 2;
        } else {  // every glyph of the table lies in the Basic Multilingual Plane
            g.bytes[0] = static_cast<char>(0xE0 | (c >> 12));
            g.bytes[1] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            g.bytes[2] = static_cast<char>(0x80 | (c & 0x3F));
            g.length = 3;
        }
    }
    return t;
}

constexpr std::array<Utf8Glyph, 256> kUtf8 = makeUtf8();

// Look-alikes: characters that are not the table's own glyph but that users type or paste for it.
constexpr std::pair<char32_t, uint8_t> kAliases[] = {
    {0x03B2, 0xE1},  // Greek small beta for the sharp s the PC uses as beta
    {0x03BC, 0xE6},  // Greek small mu for the micro sign
    {0x2126, 0xEA},  // ohm sign
    {0x2205, 0xED},  // empty set, drawn as the PC's phi
    {0x03D5, 0xED},  // phi symbol
    {0x2208, 0xEE},  // element of, drawn as the PC's epsilon
    {0x2211, 0xE4},  // n-ary summation
};

// The glyphs of the upper half and the look-alikes, sorted by code point for a binary search.
constexpr size_t kReverseSize = 128 + std::size(kAliases);

constexpr std::array<std::pair<char32_t, uint8_t>, kReverseSize> makeReverse() {
    std::array<std::pair<char32_t, uint8_t>, kReverseSize> t{};
    size_t n = 0;
    for (int i = 128; i < 256; ++i) t[n++] = {kGlyphs[i], static_cast<uint8_t>(i)};
    for (const auto& a : kAliases) t[n++] = a;
    std::sort(t.begin(), t.end());
    return t;
}

constexpr auto kReverse = makeReverse();

}  // namespace

char32_t cp437ToUnicode(uint8_t byte) { return kGlyphs[byte]; }

std::string_view cp437ToUtf8(uint8_t byte) {
    const Utf8Glyph& g = kUtf8[byte];
    return std::string_view(g.bytes, g.length);
}

void appendCp437AsUtf8(std::string& out, std::string_view cp437) {
    for (char c : cp437) {
        const auto b = static_cast<uint8_t>(c);
        if (b >= 32 && b < 127) out += c;  // most names are plain ASCII
        else out += cp437ToUtf8(b);
    }
}

int typedCp437(char32_t code) {
    if (code < 0x80) return static_cast<int>(code);
    const auto it = std::lower_bound(kReverse.begin(), kReverse.end(), code,
                                     [](const auto& entry, char32_t c) { return entry.first < c; });
    if (it == kReverse.end() || it->first != code) return -1;
    return it->second;
}

}  // namespace host
