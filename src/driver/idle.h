// Where the door gives its time back: blocking until input arrives or the clock's next whole
// second, and the flushes that must come before any block.
#pragma once

// Sends buffered output to the caller and shows the local page.
void flushOutput();

// What a wait is for. A wait for one side neither wakes for nor returns on the other side's
// input, so a byte or a key that the waiting loop does not take cannot make it spin.
enum class WaitFor { sysopKeys, callerBytes, either };

// Blocks until what `what` names waits, or `maxMs` pass (the clock's next whole second when
// maxMs is negative). Returns at once, true, when it already waits; true afterwards when it
// arrived. A request to end the call (SIGTERM, SIGHUP), or a caller who hung up while the door
// waits for the caller, is acted on here.
bool waitForInput(WaitFor what, int maxMs = -1);
// Sleeps until the next whole second; nothing is served meanwhile.
void sleepToNextSecond();
