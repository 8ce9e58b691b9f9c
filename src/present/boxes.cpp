#include "present/boxes.h"

#include <string>

#include "doorkit/kit.h"
#include "driver/console.h"

namespace {

// Eleven characters per set: corners, tees, sides and bars (see the role of each below).
constexpr const char* kFrameSets[4] = {
    "\x20\x20\x20\x20\x20\x20\x20\x20\x20\x20\x20",
    "\xDA\xC4\xBF\xC3\xB4\xC0\xD9\xB3\xB3\xC4\xC4",
    "\xC9\xCD\xBB\xCC\xB9\xC8\xBC\xBA\xBA\xCD\xCD",
    "\xDB\xDF\xDB\xDB\xDB\xDB\xDB\xDD\xDE\xDC\xCD",
};
enum SetRole { kTopLeft, kTopBar, kTopRight, kLeftTee, kRightTee, kBottomLeft, kBottomRight,
               kLeftSide, kRightSide, kBottomBar, kDivider };

// Ten characters per window style: TL TR BL BR LS RS TB BB and the two title brackets.
constexpr const char* kWindowStyles[5] = {
    "\xDA\xBF\xC0\xD9\xB3\xB3\xC4\xC4\xB4\xC3",
    "\xC9\xBB\xC8\xBC\xBA\xBA\xCD\xCD\xB5\xC6",
    "\xD6\xB7\xD3\xBD\xBA\xBA\xC4\xC4\xB4\xC3",
    "\xD5\xB8\xD4\xBE\xB3\xB3\xCD\xCD\xB5\xC6",
    "\xDB\xDB\xDB\xDB\xDD\xDE\xDF\xDC\xDD\xDE",
};
enum WindowRole { kWinTL, kWinTR, kWinBL, kWinBR, kWinLS, kWinRS, kWinTB, kWinBB, kTitleLeft,
                  kTitleRight };

// The geometry is not checked (callers keep to it), but a negative count must not become a
// huge allocation.
std::string repeat(char ch, int count) { return std::string(count > 0 ? count : 0, ch); }

}  // namespace

void BOXDRAW(int16_t top, int16_t left, int16_t bottom, int16_t right, int16_t& style,
             std::string_view colour) {
    if (style < 0 || style > 3) style = 0;
    const char* s = kFrameSets[style];
    const int width = right - left;
    const int height = bottom - top;
    ANSIOUT(colour);
    CONGOTOWRITE(top, left, s[kTopLeft] + repeat(s[kTopBar], width - 1) + s[kTopRight]);
    for (int i = 1; i <= height - 1; ++i)
        CONGOTOWRITE(static_cast<int16_t>(top + i), left,
                     s[kLeftSide] + repeat(' ', width - 1) + s[kRightSide]);
    CONGOTOWRITE(static_cast<int16_t>(top + height), left,
                 s[kBottomLeft] + repeat(s[kBottomBar], width - 1) + s[kBottomRight]);
}

void FRAMEWIN(int16_t top, int16_t left, int16_t bottom, int16_t right, int16_t style,
              std::string_view colour1, std::string_view colour2, std::string_view textColour,
              int16_t fillCode, int16_t reserved, std::string_view title, int16_t twoTone) {
    const char* f = kWindowStyles[(style >= 1 && style <= 5) ? style - 1 : 0];
    const bool shaded = twoTone == 1;
    const std::string c1(colour1), c2(colour2);
    const int inside = right - left - 1;
    CONGOTO(top, left);

    if (!title.empty()) {
        std::string t(1, f[kTitleLeft]);
        t += ' ';
        t += title;
        t += ' ';
        t += f[kTitleRight];
        const int d = inside - static_cast<int>(t.size());
        const int h = d / 2;
        const int extra = (d % 2 != 0) ? 1 : 0;
        SAYLINE(c1 + f[kWinTL] + repeat(f[kWinTB], h) + t, 0, 0);
        SAYLINE(c1 + repeat(f[kWinTB], h + extra) + c2 + f[kWinTR], 0, 0);
    } else if (shaded) {
        SAYLINE(c1 + f[kWinTL] + repeat(f[kWinTB], inside) + c2 + f[kWinTR], 0, 0);
    } else {
        SAYLINE(c1 + f[kWinTL] + repeat(f[kWinTB], inside) + f[kWinTR], 0, 0);
    }

    const std::string fill = c1 + repeat(static_cast<char>(fillCode), inside);
    const std::string rightSide = (shaded ? c2 : c1) + f[kWinRS];
    for (int r = top + 1; r <= bottom - 1; ++r) {
        CONGOTO(static_cast<int16_t>(r), left);
        SAYLINE(c1 + f[kWinLS], 0, 0);
        SAYLINE(fill, 0, 0);
        CONGOTO(static_cast<int16_t>(r), right);
        SAYLINE(rightSide, 0, 0);
    }

    CONGOTO(bottom, left);
    SAYLINE(c1 + f[kWinBL] + (shaded ? c2 : std::string()) + repeat(f[kWinBB], inside) + f[kWinBR], 0, 0);
    ANSIOUT(textColour);
}
