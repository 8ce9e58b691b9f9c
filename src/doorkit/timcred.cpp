#include <cmath>

#include "doorkit/kit.h"

void TIMECHECK() {
    // The time limit comes with call supervision; until then nothing here may end a call.
}

void TIMCRED(int16_t flag) {
    if (flag == 1) {
        kit.creditStart = GETTIME();
        return;
    }
    // Minutes spent with the sysop are given back, rounded half to even.
    const double minutes = std::nearbyint(secondsSince(kit.creditStart) / 60.0);
    kit.timeAdjust = static_cast<int16_t>(kit.timeAdjust + static_cast<int>(minutes));
    TIMECHECK();
}
