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

namespace {
// poll() on the descriptors of fds that are not negative; the ready ones as bits of fds.
unsigned pollFds(std::span<const int> fds, int ms) {
    constexpr size_t kMax = 8;  // the door waits on a handful; on the stack, no allocation
    pollfd set[kMax];
    unsigned bit[kMax];
    size_t n = 0;
    for (size_t i = 0; i < fds.size() && n < kMax; ++i)
        if (fds[i] >= 0) {
            set[n] = pollfd{fds[i], POLLIN, 0};
            bit[n++] = 1u << i;
        }
    if (n == 0 && ms == 0) return 0;  // nothing to look at, no time to wait
    // A signal (EINTR) also ends the wait: the caller looks at what it meant.
    unsigned ready = 0;
    if (poll(set, n, ms) > 0)
        for (size_t i = 0; i < n; ++i)
            if (set[i].revents != 0) ready |= bit[i];
    return ready;
}
}  // namespace

unsigned SystemClock::waitFds(std::span<const int> fds, int ms) { return pollFds(fds, ms < 0 ? -1 : ms); }

int SystemClock::pollLine(std::span<pollfd> set, int ms) { return poll(set.data(), set.size(), ms); }

Clock& systemClock() {
    static SystemClock clock;
    return clock;
}

}  // namespace host
