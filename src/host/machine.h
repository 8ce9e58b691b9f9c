// What Linux gives the door in place of the PC: the video page, the monitor and keyboard,
// the clock, the command interpreter and the signals that end a call. One instance; tests put
// fakes into it. How every host function says it failed: failure_codes.h.
#pragma once
#include <csignal>

#include "host/clock.h"
#include "host/error_log.h"
#include "host/sysop_console.h"
#include "host/text_screen.h"

namespace host {

struct Shell {
    virtual ~Shell() = default;
    // Runs the user's command interpreter on the sysop's terminal until it exits.
    virtual void run() = 0;
};

struct SystemShell final : Shell {
    void run() override;
};

struct WatchServer;

struct Machine {
    TextScreen screen;
    Clock* clock = &systemClock();
    SysopConsole* console = nullptr;
    Shell* shell = nullptr;
    WatchServer* watch = nullptr;  // the sysop's watch socket; none in tests that do not use it
    ErrorLog* errorLog = nullptr;  // none: nothing is logged
};

extern Machine machine;

// The host's records. A call's, started afresh by resetHostRecords:
//
//   machine        machine.cpp   the page (machine.screen) and the services below
//   gEndRequested  machine.cpp   a signal asked for the call to end
//
// The services in `machine` (clock, console, shell, watch, log) stay: whoever made them owns
// them. What the host keeps for the whole process is not a call's and stays too:
//
//   gPipe, gRestore, gCleanup      machine.cpp         the signal pipe, the emergency restores
//   gEmergency                     curses_console.cpp  what a fatal signal restores of the
//                                  watch_server.cpp    terminal, and which socket it removes
//   gCursesResize, gResizeChained  curses_console.cpp  the resize handler it chains to
//   beforeLockWait, handled        shared_file.cpp     the lock wait's hook, its handler set up
//   opened                         error_log.cpp       the system's journal is open (openlog)
//   clock                          clock.cpp           the system's clock (systemClock())
//
// Every layer's reset calls the one below, so the game layer's resetAllRecords (game/mosscard.h,
// where every layer's list is named) reaches them all.
void resetHostRecords();

// Signals. SIGTERM and SIGHUP (and SIGINT/SIGQUIT until the break keys are switched off) ask
// for the call to end; the request is seen at the next wait. Fatal signals restore the terminal.
void installSignalHandlers();
void ignoreBreakSignals();
bool endRequested();
void clearEndRequest();
int signalFd();  // readable when a signal has arrived; -1 before installSignalHandlers
void drainSignalFd();
// Makes the signal descriptor readable, so that a wait in progress (or the next one) ends: for
// signals that others handle but the door must look at soon (a resize). Async-signal-safe.
void wakeWaits();
// For a wait other than the door's input wait that also watches the signal descriptor (a send
// waiting for room, a connect): a wake-up that is no end request (a resize) is taken out, so it
// cannot wake this wait again and again, and put back when the wait is over, for the input wait.
struct SignalWake {
    bool taken = false;
    // When poll found the descriptor readable: true when the call is to end.
    bool ends() {
        if (endRequested()) return true;
        drainSignalFd();
        taken = true;
        return false;
    }
    ~SignalWake() {
        if (taken) wakeWaits();
    }
};
// Called from a fatal-signal handler: must be async-signal-safe. The restore gives the terminal
// back; the cleanup removes what the run made in the door's directory (the watch socket).
using EmergencyRestore = void (*)();
void setEmergencyRestore(EmergencyRestore fn);
void setEmergencyCleanup(EmergencyRestore fn);

}  // namespace host
