// Boxes and framed windows of the presentation module.
#pragma once
#include <cstdint>
#include <string_view>

// A rectangle in one of the four frame sets (0 blank, 1 single, 2 double, 3 solid), its inside
// blanked. A style outside 0-3 draws with the blank set and is written back as 0.
void BOXDRAW(int16_t top, int16_t left, int16_t bottom, int16_t right, int16_t& style,
             std::string_view colour);
// The same for callers that pass the style as a plain number.
inline void BOXDRAW(int16_t top, int16_t left, int16_t bottom, int16_t right, int16_t&& style,
                    std::string_view colour) {
    BOXDRAW(top, left, bottom, right, style, colour);
}

// A filled window with a frame of style 1-5, an optional centred title and, with twoTone 1, the
// right and bottom edges in colour2. Ends with the text colour in effect. `reserved` is not read.
void FRAMEWIN(int16_t top, int16_t left, int16_t bottom, int16_t right, int16_t style,
              std::string_view colour1, std::string_view colour2, std::string_view textColour,
              int16_t fillCode, int16_t reserved, std::string_view title, int16_t twoTone);
