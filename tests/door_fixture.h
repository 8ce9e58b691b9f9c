// A fresh door for each test: all shared records reset, fake clock, fake keyboard and screen,
// and optionally a scripted caller on the line.
#pragma once
#include <gtest/gtest.h>

#include <string>

#include "doorkit/kit.h"
#include "doubles/fake_clock.h"
#include "doubles/fake_console.h"
#include "doubles/fake_error_log.h"
#include "doubles/scripted_line.h"
#include "driver/console.h"
#include "driver/serial.h"
#include "host/bios_keys.h"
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
    host::FakeErrorLog errorLog;

    void SetUp() override;
    void TearDown() override;
    // Every shared record as at program start (SetUp does it), a day's time allowed.
    void startAfresh();

    // A caller on the scripted line (not local).
    void connectCaller();
    // Local play: nothing goes to the line.
    void playLocal();

    host::TextScreen& screen() { return localScreen(); }
    std::string row(int oneBasedRow) { return screen().rowText(oneBasedRow - 1); }
    // All 25 rows, each ending in a newline: for finding a text wherever it landed.
    std::string screenText();
    // What the caller received so far, including what still waits in the driver's buffer.
    std::string received();
    void typeKey(uint16_t word) { console.type(word); }
    void typeText(const std::string& text);
};

// A key word with a character code and no scan code, as an Alt-keypad entry gives it.
inline uint16_t charKey(char c) { return static_cast<uint8_t>(c); }
