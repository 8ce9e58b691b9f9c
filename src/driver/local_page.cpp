#include "driver/local_page.h"

#include "host/machine.h"

using host::machine;

host::TextScreen& localScreen() { return machine.screen; }

void shutDownSysopConsole() { machine.console->shutdown(); }

void CONWRITELOCAL(std::string_view text) {
    if (text.empty()) return;
    host::TextScreen& s = machine.screen;
    // Rows 24 and 25 belong to the status lines: before every byte, a cursor that reached
    // them is brought back to the start of row 23 after scrolling the window.
    size_t start = 0;
    for (size_t ff; (ff = text.find('\xff', start)) != std::string_view::npos; start = ff + 1)
        // DOS's direct console output takes 0xFF as a read request: it never shows.
        s.write(text.substr(start, ff - start), true);
    s.write(text.substr(start), true);
    s.keepInWindow();
}

void moveLocalCursor(int16_t row, int16_t column) { machine.screen.moveTo(((row - 1) & 0xFF), ((column - 1) & 0xFF)); }
