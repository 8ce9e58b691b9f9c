// Where the door gives its time back: blocking until input arrives or the clock's next whole
// second, and the flushes that must come before any block.
#pragma once

// Sends buffered output to the caller and shows the local page.
void flushOutput();
// Blocks until a key or a received byte waits, or the next whole second. Returns at once when
// one already waits. A request to end the call (SIGTERM, SIGHUP) is acted on here.
void waitForInput();
// Sleeps until the next whole second; nothing is served meanwhile.
void sleepToNextSecond();
