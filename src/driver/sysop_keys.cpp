#include "driver/sysop_keys.h"

#include <cstdint>

#include "driver/quiet.h"
#include "host/machine.h"

using host::machine;

namespace {
// The marks of one terminal: another put in its place is read at once.
struct KeysMarks {
    const host::SysopConsole* console = nullptr;
    int64_t quietUntil = 0;
    bool pollable = false;  // it had a descriptor at the last wait; pollFd() is asked only then
};
KeysMarks gMarks;

KeysMarks& marksOf(const host::SysopConsole* console) {
    if (gMarks.console != console) gMarks = KeysMarks{console};
    return gMarks;
}
}  // namespace

void pumpKeys() {
    host::SysopConsole& c = *machine.console;
    KeysMarks& m = marksOf(&c);
    if (stillQuiet(m.quietUntil)) return;
    c.pump();  // reads until the terminal has nothing more
    noteEmpty(m.quietUntil, true, m.pollable);
}

void noteKeysPolled(bool pollable, bool empty) {
    KeysMarks& m = marksOf(machine.console);
    m.pollable = pollable;
    noteEmpty(m.quietUntil, empty, pollable);
}

void resetSysopKeys() { gMarks = KeysMarks{}; }
