// Asking the caller's terminal what it is, before the first screen: whether it draws UTF-8 or
// code page 437, and what it answers ENQ with. Nothing visible stays on its screen.
#pragma once
#include <cstdint>
#include <string>

struct TerminalAnswer {
    bool answered = false;   // both cursor reports came in time
    int testWidth = 0;       // columns the test character took (1: UTF-8), when answered
    bool utf8 = false;
    std::string answerBack;  // its answer to ENQ; empty: none
};

// How long the door waits for the answers: kProbeMs, and on a slow line as long again as the
// probe and its answers take to cross at `rate` bits per second (0: no rate, a socket).
inline constexpr int kProbeMs = 1000;
int probeWaitMs(uint32_t rate);

// Sends the probe on the open caller's line and waits up to `waitMs` for its answers. The
// caller's own keys meanwhile stay for the door; answers still to come are dropped when they
// arrive. Sets the port's character set when `port.charsetFromTerminal`.
TerminalAnswer COMPROBE(int waitMs);

// How long after the probe an answer-back may still arrive: a terminal answers ENQ at once, so
// what comes later is the caller typing (a caller pressing Enter at a blank screen).
int answerBackWindowMs(uint32_t rate);

// What the probe's answer means (the bytes received while waiting, in order); `typed` gets
// the caller's own bytes among them, and every byte from `answerBackEnd` on that is no cursor
// report (it came too late to be an answer-back). Tests use it alone.
TerminalAnswer readProbeAnswer(std::string_view received, std::string& typed, int& reportsMissing,
                               size_t answerBackEnd = std::string_view::npos);
