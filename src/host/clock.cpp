#include "host/clock.h"

#include <poll.h>
#include <sys/time.h>

#include <ctime>

namespace host {

LocalTime SystemClock::now() {
    timeval tv{};
    gettimeofday(&tv, nullptr);
    tm parts{};
    time_t secs = tv.tv_sec;
    localtime_r(&secs, &parts);
    return LocalTime{parts.tm_year + 1900, parts.tm_mon + 1, parts.tm_mday, parts.tm_hour,
                     parts.tm_min, parts.tm_sec, static_cast<int>(tv.tv_usec / 10000)};
}

int64_t SystemClock::steadyMs() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

unsigned SystemClock::waitFds(std::span<const int> fds, int ms) {
    pollfd set[16];
    unsigned bit[16];
    size_t n = 0;
    for (size_t i = 0; i < fds.size() && n < 16; ++i)
        if (fds[i] >= 0) {
            set[n] = pollfd{fds[i], POLLIN, 0};
            bit[n++] = 1u << i;
        }
    // A signal (EINTR) also ends the wait: the caller looks at what it meant.
    unsigned ready = 0;
    if (poll(set, n, ms) > 0)
        for (size_t i = 0; i < n; ++i)
            if (set[i].revents != 0) ready |= bit[i];
    return ready;
}

int SystemClock::pollLine(std::span<pollfd> set, int ms) { return poll(set.data(), set.size(), ms); }

Clock& systemClock() {
    static SystemClock clock;
    return clock;
}

int msToNextTick(int64_t steadyMs) {
    const int inSecond = static_cast<int>(steadyMs % 1000);
    return inSecond < 500 ? 500 - inSecond : 1500 - inSecond;
}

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

unsigned FakeClock::waitFds(std::span<const int>, int ms) {
    ++waits;
    waitedMs += ms;
    if (duringWait) duringWait();
    advanceMs(ms);
    return 0;
}

int FakeClock::pollLine(std::span<pollfd> set, int ms) {
    const int ready = poll(set.data(), set.size(), ms);
    if (ready == 0) advanceMs(ms);
    return ready;
}

}  // namespace host
