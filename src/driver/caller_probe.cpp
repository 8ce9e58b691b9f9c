#include "driver/caller_probe.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "driver/serial.h"
#include "host/machine.h"

namespace {
// Carriage return; ENQ (the terminal's answer-back comes back before the first report); a
// cursor report; "é" in UTF-8, which a UTF-8 terminal draws in one column and a code page 437
// terminal as two characters; a second report; then back to the line's start and erase it.
// Neither byte of "é" is a C1 control for a terminal in ISO 8859-1.
constexpr std::string_view kProbe = "\r\x05\x1b[6n\xC3\xA9\x1b[6n\r\x1b[K";
constexpr size_t kMostReceived = 512;  // an answer-back, two reports and some typing

// What reaches the door by itself and not in answer: a request to end, or a lost line.
void endIfGone(unsigned ready) {
    if (ready & 2u) host::drainSignalFd();
    if (host::endRequested()) {
        host::clearEndRequest();
        COMSIGNALLOST();
    }
    if (!port.line->carrier()) COMSIGNALLOST();
}
}  // namespace

int probeWaitMs(uint32_t rate) {
    // The probe out, two reports and an answer-back of the longest back.
    return kProbeMs + lineMs(kProbe.size() + 2 * 12 + AnswerFilter::kLongestAnswerBack, rate);
}

int answerBackWindowMs(uint32_t rate) {
    constexpr int kAnswerBackMs = 200;
    return kAnswerBackMs + lineMs(kProbe.size() + AnswerFilter::kLongestAnswerBack, rate);
}

TerminalAnswer readProbeAnswer(std::string_view received, std::string& typed, int& reportsMissing,
                               size_t answerBackEnd) {
    TerminalAnswer a;
    std::array<int, 2> columns{};
    int reports = 0;
    std::string before;  // what came before the first report: the answer-back
    size_t i = 0;
    while (i < received.size()) {
        bool partial = false;
        int row = 0, column = 0;
        const size_t n = reports < 2 ? cursorReportLength(received.substr(i), partial, row, column) : 0;
        if (n != 0) {
            columns[static_cast<size_t>(reports++)] = column;
            i += n;
            continue;
        }
        if (reports == 0 && i < answerBackEnd) before += received[i];
        else typed += received[i];
        ++i;
    }
    reportsMissing = 2 - reports;
    // Without a first report the terminal's order says nothing: what came may be an answer-back
    // (a terminal that answers ENQ but not the report) or keys; taken as an answer-back only
    // when it is short enough to be one. No answer-back starts with an Enter: one that leads is
    // the caller's, sent as the probe went out.
    const size_t enters = std::min(before.find_first_not_of("\r\n"), before.size());
    if (before.size() - enters <= AnswerFilter::kLongestAnswerBack) {
        a.answerBack = before.substr(enters);
        before.resize(enters);
    }
    typed.insert(0, before);
    if (reports == 2) {
        a.answered = true;
        a.testWidth = columns[1] - columns[0];
        a.utf8 = a.testWidth == 1;
    }
    return a;
}

TerminalAnswer COMPROBE(int waitMs) {
    TerminalAnswer none;
    if (!port.open) return none;
    COMFLUSH();
    // What the caller typed before the probe went out answers nothing: it stays his keys.
    std::string early;
    std::array<uint8_t, 128> buf;
    while (early.size() < kMostReceived) {
        const size_t n = port.line->receive(buf.data(), buf.size());
        if (n == 0) break;
        early.append(reinterpret_cast<const char*>(buf.data()), n);
    }
    // Sent as it is, in neither character set: its bytes are the test.
    if (!port.line->send(reinterpret_cast<const uint8_t*>(kProbe.data()), kProbe.size())) COMSIGNALLOST();
    host::Clock& clock = *host::machine.clock;
    const int64_t end = clock.steadyMs() + waitMs;
    const int64_t answerBackBy = clock.steadyMs() + answerBackWindowMs(port.rate);
    size_t answerBackEnd = std::string::npos;
    std::string received;
    for (;;) {
        const size_t n = port.line->receive(buf.data(), buf.size());
        if (n != 0 && answerBackEnd == std::string::npos && clock.steadyMs() > answerBackBy)
            answerBackEnd = received.size();
        received.append(reinterpret_cast<const char*>(buf.data()), n);
        std::string typed;
        int missing = 2;
        readProbeAnswer(received, typed, missing, answerBackEnd);
        const int64_t left = end - clock.steadyMs();
        if (missing == 0 || left <= 0 || received.size() >= kMostReceived) break;
        if (n != 0) continue;  // read it dry before waiting
        const std::array<int, 2> fds = {port.line->pollFd(), host::signalFd()};
        endIfGone(clock.waitFds(fds, static_cast<int>(left)));
    }
    std::string typed = early;
    int missing = 0;
    TerminalAnswer a = readProbeAnswer(received, typed, missing, answerBackEnd);
    const int64_t now = clock.steadyMs();
    port.answers.answerBack = a.answerBack;
    noteReportsDue(port.answers, missing, now);
    if (port.charsetFromTerminal) port.utf8 = a.utf8;
    // The caller's keys go on as if they had just arrived.
    if (!typed.empty()) COMTAKETYPED(typed);
    return a;
}
