#include "door_fixture.h"

#include "game/mosscard.h"
#include "host/door_files.h"

void FakeShell::run() {
    ++runs;
    if (!chdirTo.empty()) host::changeDirectory(chdirTo);
}

void DoorTest::SetUp() {
    host::machine.clock = &clock;
    host::machine.console = &console;
    host::machine.shell = &shell;
    host::machine.errorLog = &errorLog;
    startAfresh();
}

void DoorTest::startAfresh() {
    resetAllRecords();
    CONSETLOCAL(&kit.localMode);
    kit.lastActivity = steadySeconds();
    kit.doorStart = kit.lastActivity;
    // A day's time, so that only the tests of the time limit ever run out of it.
    caller.minutesAllowed = 1440;
}

void DoorTest::TearDown() {
    COMATTACH(nullptr, 0);
    host::machine.clock = &host::systemClock();  // this test's clock and log go with it
    host::machine.errorLog = nullptr;
}

void DoorTest::connectCaller() {
    kit.localMode = 0;
    COMATTACH(&line, 0);
}

void DoorTest::playLocal() { kit.localMode = 1; }

std::string DoorTest::received() { return line.sent + port.out; }

void DoorTest::typeText(const std::string& text) {
    for (char c : text) console.type(static_cast<uint8_t>(c));
}

std::string DoorTest::screenText() {
    std::string all;
    for (int r = 1; r <= 25; ++r) all += row(r) + "\n";
    return all;
}
