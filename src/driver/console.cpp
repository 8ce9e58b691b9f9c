#include "driver/console.h"

#include "driver/serial.h"
#include "host/machine.h"

using host::machine;

namespace {
int16_t* gLocalMode = nullptr;

bool isLocal() { return gLocalMode != nullptr && *gLocalMode != 0; }

// Rows 24 and 25 belong to the status lines: a cursor that reached them is brought back to
// the start of row 23 after scrolling the window, before anything is written.
void keepInWindow() {
    host::TextScreen& s = machine.screen;
    if (s.row >= 23) {
        s.scrollUp(0, 22, host::kPlainAttr);
        s.moveTo(22, 0);
    }
}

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
    if (!text.empty()) {
        for (char ch : text) {
            keepInWindow();
            // DOS's direct console output takes 0xFF as a read request: it never shows.
            if (static_cast<uint8_t>(ch) != 0xFF) machine.screen.write(std::string_view(&ch, 1));
        }
        keepInWindow();
    }
    if (!isLocal()) COMSENDSTR(text);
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
