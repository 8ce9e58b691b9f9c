// A fresh door for each test: all shared records reset, fake clock, fake keyboard and screen,
// and optionally a scripted caller on the line.
#pragma once
#include <gtest/gtest.h>

#include <string>

#include "doorkit/kit.h"
#include "driver/console.h"
#include "driver/serial.h"
#include "host/caller_line.h"
#include "host/machine.h"

struct FakeShell final : host::Shell {
    int runs = 0;
    std::string chdirTo;  // the directory the "sysop" leaves the shell in
    void run() override;
};

class DoorTest : public ::testing::Test {
protected:
    host::FakeClock clock;
    host::FakeConsole console;
    FakeShell shell;
    host::ScriptedLine line;

    void SetUp() override;
    void TearDown() override;

    // A caller on the scripted line (not local).
    void connectCaller();
    // Local play: nothing goes to the line.
    void playLocal();

    host::TextScreen& screen() { return host::machine.screen; }
    std::string row(int oneBasedRow) { return screen().rowText(oneBasedRow - 1); }
    // All 25 rows, each ending in a newline: for finding a text wherever it landed.
    std::string screenText();
    // What the caller received so far, including what still waits in the driver's buffer.
    std::string received();
    void typeKey(uint16_t word) { console.type(word); }
    void typeText(const std::string& text);
};

// Key words as the keyboard BIOS gives them.
namespace keyword {
inline constexpr uint16_t esc = 0x011B, enter = 0x1C0D, backspace = 0x0E08, space = 0x3920;
inline constexpr uint16_t f1 = 0x3B00, f5 = 0x3F00, f8 = 0x4200, f10 = 0x4400, ctrlF10 = 0x6700;
inline constexpr uint16_t home = 0x4700, end = 0x4F00, pgup = 0x4900, pgdn = 0x5100;
inline constexpr uint16_t up = 0x4800, down = 0x5000, left = 0x4B00, right = 0x4D00;
inline constexpr uint16_t ctrlBreak = 0x0000;
inline uint16_t ch(char c) { return static_cast<uint8_t>(c); }
}  // namespace keyword
