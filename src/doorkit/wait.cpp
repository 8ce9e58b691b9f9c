#include "doorkit/kit.h"
#include "driver/idle.h"

void WAIT(int16_t seconds) {
    const int32_t start = steadySeconds();
    // The count moves in whole seconds, so sleep to each second boundary instead of polling.
    while (secondsSince(start) < seconds) sleepToNextSecond();
}
