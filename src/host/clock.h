// Local time of day, the steady clock that durations run on, and waiting, behind one interface
// so tests can move time by hand.
#pragma once
#include <poll.h>

#include <cstdint>
#include <span>

namespace host {

struct LocalTime {
    int year = 1980, month = 1, day = 1;
    int hour = 0, minute = 0, second = 0, hundredths = 0;
};

struct Clock {
    virtual ~Clock() = default;
    // The time of day, for what a person reads: the status-line clock, dates, the log-on file.
    virtual LocalTime now() = 0;
    // Milliseconds on a clock that only ever runs forward at a steady pace. Every duration is
    // measured on it, so a clock set back or forward (daylight saving, an NTP step) neither
    // stretches a wait nor cuts a call short.
    virtual int64_t steadyMs() = 0;
    // Blocks until one of fds is readable (POLLIN/POLLHUP) or ms pass (for good when ms is
    // negative). Returns the ready ones as bits (bit i for fds[i]; negative entries are skipped),
    // 0 when the time ran out.
    virtual unsigned waitFds(std::span<const int> fds, int ms) = 0;
    // poll() while the door waits on another process: a send waiting for room on the caller's
    // line, a lock another node holds. The result is poll's. A fake clock waits for real here
    // too, since a real peer is at the other end, and moves its time on by ms when nothing
    // became ready.
    virtual int pollLine(std::span<pollfd> set, int ms) = 0;
};

struct SystemClock final : Clock {
    LocalTime now() override;
    int64_t steadyMs() override;
    unsigned waitFds(std::span<const int> fds, int ms) override;
    int pollLine(std::span<pollfd> set, int ms) override;
};

// The clock the program runs on; tests put a fake one in its place.
Clock& systemClock();

}  // namespace host
