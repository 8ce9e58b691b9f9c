// The clock in tests, the fuzzers and the benches: time moves only by hand or by a wait.
#pragma once
#include <poll.h>

#include <cstdint>
#include <functional>
#include <span>

#include "host/clock.h"

namespace host {

// Time stands still until a test, or a wait, moves it. Setting `t` is the wall clock being set;
// only advanceMs and the waits move the steady clock. A wait looks at real descriptors without
// blocking (tests use real lines too) and moves the time on by ms when none is ready; a wait
// without a limit moves it on by nothing.
struct FakeClock final : Clock {
    LocalTime t{2026, 12, 12, 10, 0, 0, 0};
    int64_t steady = 0;
    int64_t waitedMs = 0;
    int waits = 0;
    std::function<void()> duringWait;  // runs in each wait: a test's way to set the clock meanwhile
    LocalTime now() override { return t; }
    int64_t steadyMs() override { return steady; }
    unsigned waitFds(std::span<const int> fds, int ms) override;
    int pollLine(std::span<pollfd> set, int ms) override;
    void advanceMs(int64_t ms);
};

}  // namespace host
