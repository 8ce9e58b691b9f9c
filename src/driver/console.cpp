#include "driver/console.h"

#include <utility>

#include "driver/serial.h"

namespace {
int16_t* gLocalMode = nullptr;

bool isLocal() { return gLocalMode != nullptr && *gLocalMode != 0; }

// Decimal digits as the original conversion builds them: collected from the least significant
// digit, then the first and last exchanged (right for one to three digits). Returns the end.
char* putDecimal(char* out, unsigned value) {
    char* const first = out;
    do {
        *out++ = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value != 0 && out - first < 8);
    std::swap(*first, out[-1]);
    return out;
}

}  // namespace

void CONSETLOCAL(int16_t* localModeRef) {
    gLocalMode = localModeRef;
}

void CONWRITE(std::string_view text) {
    CONWRITELOCAL(text);
    if (!isLocal()) COMSENDSTR(text);
}

void CONGOTO(int16_t row, int16_t column) {
    moveLocalCursor(row, column);
    if (isLocal()) return;
    // ESC [ row ; column H, built in place: at most 14 bytes.
    char seq[16] = {'\x1b', '['};
    char* end = putDecimal(seq + 2, static_cast<uint16_t>(row));
    *end++ = ';';
    end = putDecimal(end, static_cast<uint16_t>(column));
    *end++ = 'H';
    COMSENDSTR(std::string_view(seq, static_cast<size_t>(end - seq)));
}

void CONGOTOWRITE(int16_t row, int16_t column, std::string_view text) {
    CONGOTO(row, column);
    CONWRITE(text);
}
