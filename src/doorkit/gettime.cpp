#include "doorkit/kit.h"
#include "host/machine.h"

namespace {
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

int32_t steadySeconds() {
    // Rounded like the seconds count, so that both move on at the half second.
    return static_cast<int32_t>((host::machine.clock->steadyMs() + 500) / 1000);
}

int32_t secondsSince(int32_t earlier) {
    return static_cast<int32_t>(static_cast<uint32_t>(steadySeconds()) - static_cast<uint32_t>(earlier));
}
