// Where the door gives its time back: blocking until input arrives or the next deadline, and
// the flushes that must come before any block.
#pragma once
#include <cstdint>

// Sends buffered output to the caller and shows the local page to whoever sees it.
void flushOutput();
// Somebody sees the local page: a terminal, or a watcher attached.
bool pageSeen();

// What a wait is for. A wait for one side neither wakes for nor returns on the other side's
// input, so a byte or a key that the waiting loop does not take cannot make it spin.
enum class WaitFor { sysopKeys, callerBytes, either };

// Blocks until what `what` names waits, or `maxMs` pass (no limit when negative). Returns at
// once, true, when it already waits; true afterwards when it arrived. A request to end the call
// (SIGTERM, SIGHUP), or a caller who hung up while the door waits for the caller, is acted on
// here.
bool waitForInput(WaitFor what, int maxMs = -1);
// The same, with the limit worked out only once the wait is to block, after the flush: a flush
// to a slow line can take seconds, and a limit worked out before it would be late by as much.
bool waitForInput(WaitFor what, int (*maxMs)());
// Sleeps `ms` milliseconds; nothing is served meanwhile.
void sleepMs(int ms);

// A look at the line and the signals between two blocking waits for something other than them
// (a lock another process holds). As in any wait, a request to end the call or a caller who hung
// up ends the call here; the caller's keys meanwhile stay in the receive ring.
void checkBetweenWaits();
