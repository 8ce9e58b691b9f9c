#include "driver/keyboard_video.h"

#include "driver/console.h"
#include "driver/idle.h"
#include "host/bios_keys.h"
#include "host/machine.h"

using host::machine;

void SCRCLEAR() {
    host::TextScreen& s = localScreen();
    s.clearRows(0, 22, host::kPlainAttr);
    s.moveTo(0, 0);
}

void SCRCLEARALL() {
    host::TextScreen& s = localScreen();
    s.clearRows(0, 24, host::kPlainAttr);
    s.moveTo(0, 0);
}

void BREAKOFF() { host::ignoreBreakSignals(); }

uint16_t CURGET() {
    const host::TextScreen& s = localScreen();
    return static_cast<uint16_t>(s.row * 256 + s.col);
}

void CURSET(uint16_t position) {
    // The BIOS takes any value; the page shows rows 0-24 and columns 0-79.
    localScreen().moveTo(position >> 8, position & 0xFF);
}

void CURSHOW(int16_t flag) {
    host::TextScreen& s = localScreen();
    s.cursorVisible = (flag & 0xFF) != 0;
    ++s.version;
}

void VIDWRITE(std::string_view text) {
    host::TextScreen& s = localScreen();
    int col = s.col;
    for (char ch : text) {
        s.setCell(s.row, col, static_cast<uint8_t>(ch));
        ++col;  // only the column moves; past column 80 nothing is shown
    }
    s.col = col < host::kCols ? col : host::kCols - 1;
    ++s.version;
}

void LOCALBELL() { localScreen().write("\a"); }

void VIDFILL(int top, int bottom, uint8_t attr) { localScreen().clearRows(top, bottom, attr); }

uint16_t KEYPEEK() {
    pumpKeys();
    return machine.console->keys.empty() ? 0 : machine.console->keys.words.front();
}

int16_t KEYREAD() {
    host::KeyQueue& q = machine.console->keys;
    // A caller's byte does not end this wait: only a key does.
    while (!waitForInput(WaitFor::sysopKeys)) {
    }
    const uint16_t w = q.words.front();
    q.words.pop_front();
    return bioskey::readCode(w);
}
