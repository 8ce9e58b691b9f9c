#include <algorithm>

#include "doorkit/kit.h"
#include "host/machine.h"

namespace {
// Seconds of the steady clock, rounded like the seconds count, so that both move on at the half
// second.
int32_t secondOf(int64_t steadyMs) { return static_cast<int32_t>((steadyMs + 500) / 1000); }

// Days in the months before month m of a common year, minus one (index 1 to 13).
constexpr int16_t kMonthTable[14] = {0, -1, 30, 58, 89, 119, 150, 180, 211, 242, 272, 303, 333, 364};
}  // namespace

int32_t GETTIME() {
    host::LocalTime t = host::machine.clock->now();
    int second = t.second + (t.hundredths >= 50 ? 1 : 0);
    const int32_t y = t.year - 1980;
    int32_t days = y * 365 + t.day + kMonthTable[t.month] + ((y % 4 == 0 && t.month > 2) ? 1 : 0) +
                   (y + 3) / 4;
    // The designed count leaves 32 bits in 2038: keep its value, wrapped, so differences hold.
    const uint32_t count = static_cast<uint32_t>(days) * 86400u + static_cast<uint32_t>(t.hour) * 3600u +
                           static_cast<uint32_t>(t.minute) * 60u + static_cast<uint32_t>(second) +
                           315532800u;
    return static_cast<int32_t>(count);
}

int32_t steadySeconds() { return secondOf(host::machine.clock->steadyMs()); }

int32_t secondsBetween(int32_t earlier, int32_t later) {
    return static_cast<int32_t>(static_cast<uint32_t>(later) - static_cast<uint32_t>(earlier));
}

int32_t secondsSince(int32_t earlier) { return secondsBetween(earlier, steadySeconds()); }

int32_t secondsAfter(int32_t start, int32_t seconds) {
    return static_cast<int32_t>(static_cast<uint32_t>(start) + static_cast<uint32_t>(seconds));
}

Due earliest(Due a, Due b) {
    if (!a || !b) return a ? a : b;
    return secondsBetween(*a, *b) < 0 ? b : a;
}

int msUntilDue(Due due) { return due ? msUntilSecond(*due) : -1; }

int msUntilSecond(int32_t second) {
    const int64_t now = host::machine.clock->steadyMs();
    const int32_t ahead = secondsBetween(secondOf(now), second);
    if (ahead <= 0) return 0;
    // poll counts in an int of milliseconds: a deadline weeks away is slept towards in parts.
    constexpr int32_t kMaxAhead = 1000000;
    return static_cast<int>(std::min(ahead, kMaxAhead) * 1000LL - (now + 500) % 1000);
}
