#include "driver/console.h"

#include "driver/serial.h"
#include "host/machine.h"

using host::machine;

namespace {
int16_t* gLocalMode = nullptr;

bool isLocal() { return gLocalMode != nullptr && *gLocalMode != 0; }

// Decimal digits as the original conversion builds them: collected from the least significant
// digit, then the first and last exchanged (right for one to three digits).
void appendDecimal(std::string& out, unsigned value) {
    char digits[8];
    int n = 0;
    do {
        digits[n++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value != 0 && n < 8);
    std::swap(digits[0], digits[n - 1]);
    out.append(digits, n);
}
}  // namespace

void CONSETLOCAL(int16_t* localModeRef) { gLocalMode = localModeRef; }

void CONWRITE(std::string_view text) {
    CONWRITELOCAL(text);
    if (!isLocal()) COMSENDSTR(text);
}

void CONWRITELOCAL(std::string_view text) {
    if (!text.empty()) {
        // Rows 24 and 25 belong to the status lines: before every byte, a cursor that reached
        // them is brought back to the start of row 23 after scrolling the window.
        host::TextScreen& s = machine.screen;
        size_t start = 0;
        for (size_t ff; (ff = text.find('\xff', start)) != std::string_view::npos; start = ff + 1)
            // DOS's direct console output takes 0xFF as a read request: it never shows.
            s.write(text.substr(start, ff - start), true);
        s.write(text.substr(start), true);
        s.keepInWindow();
    }
}

std::string cursorSequence(int16_t row, int16_t column) {
    std::string seq = "\x1b[";
    appendDecimal(seq, static_cast<uint16_t>(row));
    seq += ';';
    appendDecimal(seq, static_cast<uint16_t>(column));
    seq += 'H';
    return seq;
}

void CONGOTO(int16_t row, int16_t column) {
    machine.screen.moveTo(((row - 1) & 0xFF), ((column - 1) & 0xFF));
    if (!isLocal()) COMSENDSTR(cursorSequence(row, column));
}

void CONGOTOWRITE(int16_t row, int16_t column, std::string_view text) {
    CONGOTO(row, column);
    CONWRITE(text);
}
