// Local time of day and waiting, behind one interface so tests can move time by hand.
#pragma once
#include <cstdint>
#include <span>

namespace host {

struct LocalTime {
    int year = 1980, month = 1, day = 1;
    int hour = 0, minute = 0, second = 0, hundredths = 0;
};

struct Clock {
    virtual ~Clock() = default;
    virtual LocalTime now() = 0;
    // Blocks until one of fds is readable (POLLIN/POLLHUP) or ms pass. Returns true when a
    // descriptor is ready. A fake clock just moves its time on.
    virtual bool waitFds(std::span<const int> fds, int ms) = 0;
};

struct SystemClock final : Clock {
    LocalTime now() override;
    bool waitFds(std::span<const int> fds, int ms) override;
};

// Time stands still until a test, or a wait, moves it.
struct FakeClock final : Clock {
    LocalTime t{2026, 12, 12, 10, 0, 0, 0};
    int64_t waitedMs = 0;
    int waits = 0;
    LocalTime now() override { return t; }
    bool waitFds(std::span<const int>, int ms) override;
    void advanceMs(int64_t ms);
};

// Milliseconds until the seconds count next changes (1..1000). The count rounds the hundredths,
// so it moves on at each half second of the clock.
int msToNextTick(const LocalTime& t);

}  // namespace host
