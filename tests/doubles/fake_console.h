// The sysop's console in tests: keys are typed by pushing words, and `presented` counts frames.
#pragma once
#include <cstdint>

#include "host/sysop_console.h"

namespace host {

struct FakeConsole final : SysopConsole {
    int presented = 0;
    int suspended = 0;
    void present(const TextScreen&) override { ++presented; }
    void suspend() override { ++suspended; }
    bool headless() const override { return false; }
    void type(uint16_t word) { keys.words.push_back(word); }
};

}  // namespace host
