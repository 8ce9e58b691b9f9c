#include "driver/idle.h"

#include <array>

#include "driver/serial.h"
#include "host/machine.h"
#include "host/watch_server.h"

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

// The sysop's watch, while its keys have room to go (else it would wake the wait for nothing).
int watchFd() { return machine.watch && !machine.console->keys.full() ? machine.watch->pollFd() : -1; }

// Takes what the sysop's watch has sent (a watcher, keys) when its descriptor woke the wait.
void serveWatch(unsigned ready, unsigned watchBit) {
    if ((ready & watchBit) && machine.watch) machine.watch->serve(machine.screen, machine.console->keys);
}
}  // namespace

void flushOutput() {
    COMFLUSH();
    machine.console->present(machine.screen);
    if (machine.watch) machine.watch->present(machine.screen);
}

bool waitForInput(WaitFor what, int maxMs) {
    endIfRequested();
    if (inputWaits(what)) return true;
    flushOutput();
    const bool keys = what != WaitFor::callerBytes, bytes = what != WaitFor::sysopKeys && port.open;
    // The watch is served whatever the wait is for; its keys join the sysop's and wait there.
    const std::array<int, 4> fds = {keys ? machine.console->pollFd() : -1, bytes ? port.line->pollFd() : -1,
                                    host::signalFd(), watchFd()};
    serveWatch(machine.clock->waitFds(fds, maxMs >= 0 ? maxMs : host::msToNextTick(machine.clock->steadyMs())),
               1u << 3);
    endIfRequested();
    return inputWaits(what);
}

void sleepToNextSecond() {
    flushOutput();
    // Nothing else is served, but a watcher is answered and its keys wait for the next poll.
    const std::array<int, 1> fds = {watchFd()};
    host::Clock& clock = *machine.clock;
    const int64_t end = clock.steadyMs() + host::msToNextTick(clock.steadyMs());
    for (int64_t left = end - clock.steadyMs(); left > 0; left = end - clock.steadyMs())
        serveWatch(clock.waitFds(fds, static_cast<int>(left)), 1u);
}
