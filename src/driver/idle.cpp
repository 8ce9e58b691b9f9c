#include "driver/idle.h"

#include <array>

#include "driver/console.h"
#include "driver/serial.h"
#include "driver/sysop_keys.h"
#include "host/machine.h"
#include "host/watch_server.h"

using host::machine;

namespace {
void endIfRequested() {
    if (host::endRequested()) {
        host::clearEndRequest();
        // The caller has gone (or the system wants the line back): end as a lost carrier.
        COMSIGNALLOST();
    }
}

bool inputWaits(WaitFor what, bool afterPoll) {
    if (what != WaitFor::callerBytes) {
        pumpKeys();
        if (!machine.console->keys.empty()) return true;
    }
    if (what != WaitFor::sysopKeys && portOpen()) {
        COMFILLRING();
        if (ringHoldsBytes()) return true;
        // A caller who hung up leaves a line that is always "readable": end the call now rather
        // than wake up for it again and again until a send or a take would notice.
        if (afterPoll && !COMLINEUP()) COMSIGNALLOST();
    }
    return false;
}

// The sysop's watch, while its keys have room to go (else it would wake the wait for nothing).
int watchFd() { return machine.watch && !machine.console->keys.full() ? machine.watch->pollFd() : -1; }

// Takes what the sysop's watch has sent (a watcher, keys) when its descriptor woke the wait.
void serveWatch(unsigned ready, unsigned watchBit) {
    if ((ready & watchBit) && machine.watch) machine.watch->serve(localScreen(), machine.console->keys);
}

// Blocks in poll on the sources `what` names, the signal pipe and the watch (served whatever
// the wait is for: its keys join the sysop's and wait there), and notes what poll said of each.
// False, without blocking, when a key is queued already.
bool sleepInPoll(WaitFor what, int maxMs) {
    const bool keys = what != WaitFor::callerBytes, bytes = what != WaitFor::sysopKeys && portOpen();
    const std::array<int, 4> fds = {keys ? machine.console->pollFd() : -1, bytes ? linePollFd() : -1,
                                    host::signalFd(), watchFd()};
    // A key can reach the queue without the terminal's descriptor (a script, a watcher), and a
    // send that waited for room may hold the caller's bytes: the door does not block on either.
    if ((keys && !machine.console->keys.empty()) || (bytes && lineHolding())) return false;
    // Bytes held as a possible answer from the terminal become keys once they waited long enough.
    if (bytes) {
        const int release = msUntilAnswersRelease();
        if (release >= 0 && (maxMs < 0 || release < maxMs)) maxMs = release;
    }
    const unsigned ready = machine.clock->waitFds(fds, maxMs);
    if (ready & 4u) host::drainSignalFd();
    serveWatch(ready, 8u);
    // The line is read only when poll says it has something; the terminal also after a signal
    // (a resize among them) or when the time is up: only another source's input says it is empty.
    if (keys) noteKeysPolled(fds[0] >= 0, !(ready & 1u) && (ready & (2u | 8u)));
    if (bytes) noteLinePolled(!(ready & 2u), fds[1] >= 0);
    return true;
}

template <typename Limit>
bool waitWithLimit(WaitFor what, Limit maxMs) {
    endIfRequested();
    if (inputWaits(what, false)) return true;
    flushOutput();
    if (!sleepInPoll(what, maxMs())) return true;
    endIfRequested();
    return inputWaits(what, true);
}
}  // namespace

bool pageSeen() {
    return (machine.console && !machine.console->headless()) || (machine.watch && machine.watch->watched());
}

void flushOutput() {
    COMFLUSH();  // the caller's answer first, then the sysop's terminal and the watchers
    if (!pageSeen()) return;
    const host::TextScreen& screen = localScreen();
    if (machine.console) machine.console->present(screen);  // the sysop's program has none
    if (machine.watch) machine.watch->present(screen);
}

bool waitForInput(WaitFor what, int maxMs) {
    return waitWithLimit(what, [maxMs] { return maxMs; });
}

bool waitForInput(WaitFor what, int (*maxMs)()) { return waitWithLimit(what, maxMs); }

void sleepMs(int ms) {
    flushOutput();
    // Nothing else is served, but a watcher is answered and its keys wait for the next poll;
    // once they fill the queue its descriptor is left out, or it would wake the sleep at once.
    host::Clock& clock = *machine.clock;
    const int64_t end = clock.steadyMs() + ms;
    for (int64_t left = ms; left > 0; left = end - clock.steadyMs()) {
        const std::array<int, 1> fds = {watchFd()};
        serveWatch(clock.waitFds(fds, static_cast<int>(left)), 1u);
    }
}

void checkBetweenWaits() {
    endIfRequested();
    const bool ringFull = portOpen() && COMRINGCOUNT() == PortState::kRingSize - 1;
    flushOutput();
    // The line is readable when the caller hung up (or typed, which the ring then keeps).
    pollfd set[1] = {{!ringFull ? linePollFd() : -1, POLLIN, 0}};
    machine.clock->pollLine(set, 0);
    endIfRequested();
    if (portOpen()) {
        noteLinePolled(set[0].revents == 0, set[0].fd >= 0);
        COMFILLRING();
        if (!COMLINEUP()) COMSIGNALLOST();
    }
}
