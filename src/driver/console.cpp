#include "driver/console.h"

#include <cstring>

#include "driver/serial.h"
#include "host/machine.h"

using host::machine;

namespace {
int16_t* gLocalMode = nullptr;
// What the local page has still to show, in order. The caller's answer goes out first and the
// page catches up after it: a key's answer then waits for no local drawing. Each entry is 'W',
// a length and bytes (what CONWRITELOCAL was given), or 'G', a row and a column (CONGOTO).
std::string gPending;
constexpr size_t kPendingMax = 64 * 1024;  // a long stretch without a flush catches up on the way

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

template <typename T>
void appendRaw(const T& value) {
    gPending.append(reinterpret_cast<const char*>(&value), sizeof value);
}

template <typename T>
T takeRaw(size_t& at) {
    T value;
    std::memcpy(&value, gPending.data() + at, sizeof value);
    at += sizeof value;
    return value;
}

void showLocal(host::TextScreen& s, std::string_view text) {
    // Rows 24 and 25 belong to the status lines: before every byte, a cursor that reached
    // them is brought back to the start of row 23 after scrolling the window.
    size_t start = 0;
    for (size_t ff; (ff = text.find('\xff', start)) != std::string_view::npos; start = ff + 1)
        // DOS's direct console output takes 0xFF as a read request: it never shows.
        s.write(text.substr(start, ff - start), true);
    s.write(text.substr(start), true);
    s.keepInWindow();
}
}  // namespace

host::TextScreen& localScreen() {
    host::TextScreen& s = machine.screen;
    for (size_t at = 0; at < gPending.size();) {
        if (gPending[at++] == 'G') {
            const auto row = takeRaw<int16_t>(at), column = takeRaw<int16_t>(at);
            s.moveTo(((row - 1) & 0xFF), ((column - 1) & 0xFF));
            continue;
        }
        const auto length = takeRaw<size_t>(at);
        showLocal(s, std::string_view(gPending).substr(at, length));
        at += length;
    }
    gPending.clear();  // keeps its room: no allocation per key
    return s;
}

size_t localScreenBacklog() { return gPending.size(); }

void CONSETLOCAL(int16_t* localModeRef) {
    localScreen();
    gLocalMode = localModeRef;
}

void CONWRITE(std::string_view text) {
    CONWRITELOCAL(text);
    if (!isLocal()) COMSENDSTR(text);
}

void CONWRITELOCAL(std::string_view text) {
    if (text.empty()) return;
    gPending += 'W';
    appendRaw(text.size());
    gPending.append(text);
    if (gPending.size() > kPendingMax) localScreen();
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
    gPending += 'G';
    appendRaw(row);
    appendRaw(column);
    if (!isLocal()) COMSENDSTR(cursorSequence(row, column));
}

void CONGOTOWRITE(int16_t row, int16_t column, std::string_view text) {
    CONGOTO(row, column);
    CONWRITE(text);
}
