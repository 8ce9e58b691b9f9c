#include "driver/answer_filter.h"

#include <algorithm>

namespace {
constexpr char kEnq = 0x05;
constexpr size_t kLongestReport = 16;  // ESC [ and two numbers of up to six digits

void expire(AnswerFilter& f, int64_t nowMs) {
    if ((f.answerBacksDue != 0 || f.reportsDue != 0) && nowMs > f.dueUntil) f.answerBacksDue = f.reportsDue = 0;
}

enum class Found { none, beginning, report, answerBack };

// What `text` (the rest of the input) starts with: a whole answer of `length` bytes, or the
// beginning of one that the input ends in.
Found answerAt(const AnswerFilter& f, std::string_view text, size_t& length) {
    bool beginning = false;
    if (f.reportsDue > 0) {
        int row = 0, column = 0;
        bool partial = false;
        if ((length = cursorReportLength(text, partial, row, column)) != 0) return Found::report;
        beginning = partial;
    }
    if (f.answerBacksDue > 0 && !f.answerBack.empty()) {
        const std::string_view ab = f.answerBack;
        if (text.substr(0, ab.size()) == ab) {
            length = ab.size();
            return Found::answerBack;
        }
        if (text.size() < ab.size() && ab.substr(0, text.size()) == text) beginning = true;
    }
    return beginning ? Found::beginning : Found::none;
}
}  // namespace

size_t cursorReportLength(std::string_view text, bool& partial, int& row, int& column) {
    partial = false;
    row = column = 0;
    size_t i = 0;
    auto digits = [&](int& value) {
        const size_t from = i;
        while (i < text.size() && text[i] >= '0' && text[i] <= '9' && i - from < 6) value = value * 10 + (text[i++] - '0');
        return i - from;
    };
    if (text.empty() || text[0] != '\x1b') return 0;
    if (++i == text.size()) return partial = true, 0;
    if (text[i] != '[') return 0;
    ++i;
    const size_t rowDigits = digits(row);
    if (i == text.size()) return partial = true, 0;
    if (rowDigits == 0 || text[i] != ';') return 0;
    ++i;
    const size_t columnDigits = digits(column);
    if (i == text.size()) return partial = i < kLongestReport, 0;
    if (columnDigits == 0 || text[i] != 'R') return 0;
    return i + 1;
}

void noteAnswersAsked(AnswerFilter& f, std::string_view sent, int64_t nowMs, uint32_t rate) {
    if (f.answerBack.empty()) return;
    const auto enqs = static_cast<int>(std::count(sent.begin(), sent.end(), kEnq));
    if (enqs == 0) return;
    expire(f, nowMs);
    f.answerBacksDue += enqs;
    f.dueUntil = nowMs + lineMs(sent.size(), rate) + AnswerFilter::kAnswerMs;
}

void noteReportsDue(AnswerFilter& f, int count, int64_t nowMs) {
    if (count <= 0) return;
    expire(f, nowMs);
    f.reportsDue += count;
    f.dueUntil = nowMs + AnswerFilter::kAnswerMs;
}

void filterAnswers(AnswerFilter& f, const uint8_t* data, size_t length, int64_t nowMs, std::string& keys) {
    expire(f, nowMs);
    std::string text = std::move(f.held);
    f.held.clear();
    const int64_t since = text.empty() ? nowMs : f.heldSince;
    text.append(reinterpret_cast<const char*>(data), length);
    const std::string_view all = text;
    size_t i = 0;
    while (i < all.size()) {
        size_t n = 0;
        switch (answerAt(f, all.substr(i), n)) {
        case Found::report:
            --f.reportsDue;
            i += n;
            break;
        case Found::answerBack:
            --f.answerBacksDue;
            i += n;
            break;
        case Found::beginning:
            // Only the input's end can be an answer still arriving: a beginning that a later byte
            // rules out was the caller's.
            f.held.assign(all.substr(i));
            f.heldSince = i == 0 ? since : nowMs;
            return;
        case Found::none:
            keys += all[i++];
            break;
        }
    }
}

void releaseHeld(AnswerFilter& f, int64_t nowMs, std::string& keys) {
    if (f.held.empty() || nowMs - f.heldSince < AnswerFilter::kHoldMs) return;
    keys += f.held;
    f.held.clear();
}

int msUntilRelease(const AnswerFilter& f, int64_t nowMs) {
    if (f.held.empty()) return -1;
    return static_cast<int>(std::max<int64_t>(0, f.heldSince + AnswerFilter::kHoldMs - nowMs));
}
