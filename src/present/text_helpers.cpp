#include "present/text_helpers.h"

#include "driver/console.h"
#include "host/ascii_text.h"

void CENTERPAD(std::string& text) {
    const std::string trimmed(host::trimBlanks(text));
    int n = 80 - static_cast<int>(trimmed.size());
    if (n > 0) n /= 2;
    if (n < 0) n = 0;
    text = (std::string(n, ' ') + trimmed + std::string(80, ' ')).substr(0, 80);
}

void CENTERAT(std::string_view text, int16_t row, std::string_view colour, int16_t& column, int16_t width) {
    // Rounded down as real arithmetic would, also when a too-long text makes the gap negative.
    const int gap = width - static_cast<int>(text.size());
    const int half = gap >= 0 ? gap / 2 : -((-gap + 1) / 2);
    column = static_cast<int16_t>(half + 1);
    CONGOTOWRITE(row, column, std::string(colour) + std::string(text));
}

int16_t CENTERAT(std::string_view text, int16_t row, std::string_view colour, int16_t width) {
    int16_t column = 0;
    CENTERAT(text, row, colour, column, width);
    return column;
}
