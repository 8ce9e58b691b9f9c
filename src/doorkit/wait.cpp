#include "doorkit/kit.h"
#include "driver/idle.h"

void WAIT(int16_t seconds) {
    const int32_t end = steadySeconds() + seconds;
    // One sleep to the end; a signal may cut it short, and then it sleeps on.
    while (secondsSince(end) < 0) sleepMs(msUntilSecond(end));
}
