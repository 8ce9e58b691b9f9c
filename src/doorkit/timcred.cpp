// The time limit with its five-minute warning, and the time given back for waiting on the sysop.
#include <cmath>
#include <limits>

#include "doorkit/kit.h"
#include "driver/console.h"

namespace {
// Minutes rounded to the nearest whole minute, halves to even, kept inside 16 bits so that a
// huge adjustment or a clock gone wild cannot overflow the field.
int16_t roundMinutes(double minutes) {
    const double r = std::nearbyint(minutes);
    constexpr double lo = std::numeric_limits<int16_t>::min(), hi = std::numeric_limits<int16_t>::max();
    return static_cast<int16_t>(r < lo ? lo : (r > hi ? hi : r));
}

int allowedMinutes() { return kit.timeAdjust + caller.minutesAllowed; }

int16_t minutesLeftAfter(int32_t seconds) { return roundMinutes(allowedMinutes() - seconds / 60.0); }
}  // namespace

void TIMECHECK() {
    if (kit.chatActive != 0) return;
    // A local player is never warned; a remote one once per call.
    if (kit.localMode == 0 && kit.warnState == 0) kit.warnState = 1;
    kit.minutesLeft = minutesLeftAfter(secondsSince(kit.doorStart));
    if (kit.minutesLeft <= 0) {
        ANSIOUT(colour::red);
        CONWRITE(kit.crlf + kit.crlf + "Your Time Has Expired!" + kit.crlf);
        ANSIOUT(colour::yellow);
        LEAVE();
    }
    if (kit.minutesLeft <= 5 && kit.warnState == 1) {
        kit.warnState = 2;
        CONWRITE(kit.crlf + "You Have Less Than 5 Minutes Left!" + kit.crlf + kit.crlf);
    }
}

Due timeCheckDue() {
    if (kit.chatActive != 0) return std::nullopt;
    const bool warns = kit.warnState == 1 || (kit.localMode == 0 && kit.warnState == 0);
    const int limit = warns ? 5 : 0;
    // The minutes left fall to the limit within a second of half a minute before it; halves
    // round to even, so the exact second is one of two.
    int32_t seconds = (allowedMinutes() - limit) * 60 - 31;
    while (minutesLeftAfter(seconds) > limit) ++seconds;
    return secondsAfter(kit.doorStart, seconds);
}

void TIMCRED(int16_t flag) {
    if (flag == 1) {
        kit.creditStart = steadySeconds();
        return;
    }
    // Minutes spent with the sysop are given back, rounded half to even; the field is 16 bits
    // and wraps like the arrow keys' adjustments do.
    const int credited = roundMinutes(secondsSince(kit.creditStart) / 60.0);
    kit.timeAdjust = static_cast<int16_t>(kit.timeAdjust + credited);
    TIMECHECK();
}
