#include "driver/idle.h"

#include <array>

#include "driver/serial.h"
#include "host/machine.h"

using host::machine;

namespace {
void endIfRequested() {
    host::drainSignalFd();
    if (host::endRequested()) {
        host::clearEndRequest();
        // The caller has gone (or the system wants the line back): end as a lost carrier.
        COMSIGNALLOST();
    }
}
}  // namespace

void flushOutput() {
    COMFLUSH();
    machine.console->present(machine.screen);
}

void waitForInput() {
    endIfRequested();
    machine.console->pump();
    if (!machine.console->keys.empty()) return;
    if (port.open) {
        COMFILLRING();
        if (port.head != port.tail) return;
        // A caller who hung up leaves a line that is always "readable": end the call now rather
        // than wake up for it again and again until a send or a take would notice.
        if (!COMLINEUP()) COMSIGNALLOST();
    }
    flushOutput();
    const std::array<int, 3> fds = {machine.console->pollFd(),
                                    port.open ? port.line->pollFd() : -1, host::signalFd()};
    machine.clock->waitFds(fds, host::msToNextTick(machine.clock->now()));
    endIfRequested();
}

void sleepToNextSecond() {
    flushOutput();
    machine.clock->waitFds({}, host::msToNextTick(machine.clock->now()));
}
