// Centred text helpers of the presentation module.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

// Trims the text and centres it in an 80-column line (always exactly 80 characters).
void CENTERPAD(std::string& text);

// Writes colour + text at `row`, centred in a field of `width` columns that starts at column 1.
// The column used is stored in `column` (the colour's length does not count).
void CENTERAT(std::string_view text, int16_t row, std::string_view colour, int16_t& column, int16_t width);
// The same when the caller has no use for the column; returns it.
int16_t CENTERAT(std::string_view text, int16_t row, std::string_view colour, int16_t width);
