// What the caller's terminal sends by itself in answer to the door, taken out of its input so
// that it can never act as keys: the ENQ answer-back (code page 437 sends the club suit as ENQ,
// and a terminal such as minicom answers each one with a text of its own) and cursor position
// reports that came after the door stopped waiting for them.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

struct AnswerFilter {
    static constexpr size_t kLongestAnswerBack = 64;
    static constexpr int64_t kAnswerMs = 5000;  // an answer later than this after its question is none
    static constexpr int64_t kHoldMs = 150;     // a possible answer's start waits this long for its rest

    std::string answerBack;  // what the terminal answers ENQ with; empty: it does not
    int answerBacksDue = 0;  // ENQs sent and not answered yet
    int reportsDue = 0;      // cursor reports asked for and not come yet
    int64_t dueUntil = 0;    // steady ms: answers expected until then
    std::string held;        // received bytes that may be an answer's start
    int64_t heldSince = 0;
};

// Milliseconds `chars` characters take to cross a line of `rate` bits per second (ten bits a
// character); 0 without a rate (a socket) or at a rate too fast to matter.
inline int lineMs(size_t chars, uint32_t rate) {
    return rate == 0 || rate >= 115200 ? 0 : static_cast<int>(chars * 10u * 1000u / rate);
}

// Notes bytes handed to the line at `rate` (0: a socket): each ENQ among them asks for an
// answer-back, which may come once they have crossed the line.
void noteAnswersAsked(AnswerFilter& f, std::string_view sent, int64_t nowMs, uint32_t rate = 0);
// Notes `count` cursor reports asked for that have not come.
void noteReportsDue(AnswerFilter& f, int count, int64_t nowMs);
// True when nothing is expected or held: the input goes through untouched.
inline bool filterIdle(const AnswerFilter& f) {
    return f.held.empty() && f.answerBacksDue == 0 && f.reportsDue == 0;
}
// Takes `data[0..length)` as received, drops the answers in it and appends the rest (the
// caller's own bytes) to `keys`. A byte that may begin an answer is held until the answer is
// whole, proves to be something else, or waited kHoldMs.
void filterAnswers(AnswerFilter& f, const uint8_t* data, size_t length, int64_t nowMs, std::string& keys);
// Held bytes that waited kHoldMs are the caller's own: appended to `keys`.
void releaseHeld(AnswerFilter& f, int64_t nowMs, std::string& keys);
// Milliseconds until held bytes are to be released; -1 when none are held.
int msUntilRelease(const AnswerFilter& f, int64_t nowMs);

// A whole cursor position report, ESC [ row ; column R, at the start of `text`: its length, or
// 0 when `text` does not start with one. `partial` is set when `text` is a report's beginning.
size_t cursorReportLength(std::string_view text, bool& partial, int& row, int& column);
