// A terminal's answers and a caller's keys, in any mix and split: the probe's reading of them and
// the filter that keeps answers from the keys never crash, never hold more than an answer's
// length, and never make up a byte the input did not have.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "driver/answer_filter.h"
#include "driver/caller_probe.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 3) return 0;
    const std::string_view all(reinterpret_cast<const char*>(data + 3), size - 3);

    std::string typed;
    int missing = 0;
    const TerminalAnswer a = readProbeAnswer(all, typed, missing);
    if (missing < 0 || missing > 2 || a.answerBack.size() > AnswerFilter::kLongestAnswerBack ||
        a.answerBack.size() + typed.size() > all.size())
        std::abort();

    // The first bytes choose the answer-back (a prefix of the input), the questions asked and
    // where the input is cut.
    AnswerFilter f;
    f.answerBack = std::string(all.substr(0, data[0] % 12));
    noteAnswersAsked(f, std::string(data[1] % 4, '\x05'), 0);
    noteReportsDue(f, data[1] / 64, 0);
    const size_t cut = data[2] % (all.size() + 1);
    std::string keys;
    filterAnswers(f, reinterpret_cast<const uint8_t*>(all.data()), cut, 10, keys);
    filterAnswers(f, reinterpret_cast<const uint8_t*>(all.data() + cut), all.size() - cut, 20, keys);
    releaseHeld(f, 20 + AnswerFilter::kHoldMs, keys);
    if (!f.held.empty() || keys.size() > all.size() || f.answerBacksDue < 0 || f.reportsDue < 0) std::abort();
    return 0;
}
