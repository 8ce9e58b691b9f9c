// The sysop's keyboard typing a script: keys, and checks that run when the door next blocks
// waiting for input. When the script is used up, that wait ends the scenario (EndOfScript).
// The script moves on only where the door would block: a look at the keyboard while output is
// still going out (a file display peeks at every line) finds no key yet, as with a real sysop.
#pragma once
#include <cstdint>
#include <deque>
#include <functional>
#include <string_view>
#include <variant>

#include "host/sysop_console.h"

struct EndOfScript {};

struct ScriptConsole final : host::SysopConsole {
    std::deque<std::variant<uint16_t, std::function<void()>>> steps;
    uintptr_t lowestFrame = UINTPTR_MAX, highestFrame = 0;

    void pump() override {
        const auto frame = reinterpret_cast<uintptr_t>(__builtin_frame_address(0));
        lowestFrame = std::min(lowestFrame, frame);
        highestFrame = std::max(highestFrame, frame);
    }
    // Asked for only just before the door blocks.
    int pollFd() const override {
        const_cast<ScriptConsole*>(this)->nextSteps();
        return -1;
    }

    void key(uint16_t word) { steps.emplace_back(word); }
    void text(std::string_view keys) {
        for (char c : keys) key(static_cast<uint8_t>(c));
    }
    void then(std::function<void()> check) { steps.emplace_back(std::move(check)); }

private:
    void nextSteps() {
        while (keys.empty()) {
            if (steps.empty()) throw EndOfScript{};
            auto step = std::move(steps.front());
            steps.pop_front();
            if (auto* word = std::get_if<uint16_t>(&step)) {
                keys.words.push_back(*word);
            } else {
                std::get<std::function<void()>>(step)();
            }
        }
    }
};
