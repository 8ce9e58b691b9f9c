#include "doubles/fake_clock.h"

#include <poll.h>

namespace host {

namespace {
bool isLeap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }
int daysIn(int y, int m) {
    static const int d[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && isLeap(y) ? 29 : d[m - 1];
}
}  // namespace

void FakeClock::advanceMs(int64_t ms) {
    steady += ms;
    int64_t h = t.hundredths + ms / 10;
    t.hundredths = static_cast<int>(h % 100);
    int64_t s = t.second + h / 100;
    t.second = static_cast<int>(s % 60);
    int64_t m = t.minute + s / 60;
    t.minute = static_cast<int>(m % 60);
    int64_t hr = t.hour + m / 60;
    t.hour = static_cast<int>(hr % 24);
    for (int64_t days = hr / 24; days > 0; --days) {
        if (++t.day > daysIn(t.year, t.month)) {
            t.day = 1;
            if (++t.month > 12) {
                t.month = 1;
                ++t.year;
            }
        }
    }
}

unsigned FakeClock::waitFds(std::span<const int> fds, int ms) {
    ++waits;
    if (duringWait) duringWait();
    // A look at the real descriptors without blocking: the system clock's wait with no time.
    const unsigned ready = systemClock().waitFds(fds, 0);
    if (ready == 0 && ms > 0) {
        waitedMs += ms;
        advanceMs(ms);
    }
    return ready;
}

int FakeClock::pollLine(std::span<pollfd> set, int ms) {
    const int ready = poll(set.data(), set.size(), ms);
    if (ready == 0) advanceMs(ms);
    if (duringWait) duringWait();
    return ready;
}

}  // namespace host
