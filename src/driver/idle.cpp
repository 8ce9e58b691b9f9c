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

bool inputWaits(WaitFor what) {
    if (what != WaitFor::callerBytes) {
        machine.console->pump();
        if (!machine.console->keys.empty()) return true;
    }
    if (what != WaitFor::sysopKeys && port.open) {
        COMFILLRING();
        if (port.head != port.tail) return true;
        // A caller who hung up leaves a line that is always "readable": end the call now rather
        // than wake up for it again and again until a send or a take would notice.
        if (!COMLINEUP()) COMSIGNALLOST();
    }
    return false;
}
}  // namespace

void flushOutput() {
    COMFLUSH();
    machine.console->present(machine.screen);
}

bool waitForInput(WaitFor what, int maxMs) {
    endIfRequested();
    if (inputWaits(what)) return true;
    flushOutput();
    const bool keys = what != WaitFor::callerBytes, bytes = what != WaitFor::sysopKeys && port.open;
    const std::array<int, 3> fds = {keys ? machine.console->pollFd() : -1, bytes ? port.line->pollFd() : -1,
                                    host::signalFd()};
    machine.clock->waitFds(fds, maxMs >= 0 ? maxMs : host::msToNextTick(machine.clock->steadyMs()));
    endIfRequested();
    return inputWaits(what);
}

void sleepToNextSecond() {
    flushOutput();
    machine.clock->waitFds({}, host::msToNextTick(machine.clock->steadyMs()));
}
