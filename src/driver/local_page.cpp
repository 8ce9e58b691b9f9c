#include "driver/local_page.h"

#include <cstring>
#include <string>

#include "host/machine.h"

using host::machine;

namespace {
// What the local page has still to show, in order. The caller's answer goes out first and the
// page catches up after it: a key's answer then waits for no local drawing. Each entry is 'W',
// a length and bytes (what CONWRITELOCAL was given), or 'G', a row and a column (CONGOTO).
std::string gPending;
constexpr size_t kPendingMax = 64 * 1024;  // a long stretch without a flush catches up on the way

// Queues an entry for the page: its kind and fixed fields in one piece (a key's drawing is a
// few of these, and each append is a capacity check).
template <typename... Fields>
void queueEntry(char kind, const Fields&... fields) {
    char entry[1 + (sizeof(Fields) + ... + 0)] = {kind};
    size_t at = 1;
    ((std::memcpy(entry + at, &fields, sizeof fields), at += sizeof fields), ...);
    gPending.append(entry, sizeof entry);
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

void shutDownSysopConsole() {
    localScreen();
    machine.console->shutdown();
}

void CONWRITELOCAL(std::string_view text) {
    if (text.empty()) return;
    queueEntry('W', text.size());
    gPending.append(text);
    if (gPending.size() > kPendingMax) localScreen();
}

void queueLocalMove(int16_t row, int16_t column) { queueEntry('G', row, column); }
