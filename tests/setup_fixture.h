// Door set-up scenarios: a fresh door in its own empty directory, with files written by hand.
#pragma once
#include <optional>
#include <string>
#include <vector>

#include "door_fixture.h"
#include "doorkit/initdoor.h"
#include "scratch_dir.h"

class SetupTest : public DoorTest {
protected:
    // A new empty directory for each SetUp (a test may tear down and set up again).
    std::optional<ScratchDir> scratch;
    std::string dir;

    void SetUp() override {
        DoorTest::SetUp();
        dir = scratch.emplace().path;
    }
    void TearDown() override {
        scratch.reset();
        DoorTest::TearDown();
    }

    // Starts the test again within itself: a new directory, a new scripted line, fresh records.
    void fresh() {
        TearDown();
        line = host::ScriptedLine{};
        SetUp();
    }
    void writeFile(const std::string& name, const std::string& bytes) { scratch->write(name, bytes); }
    // Lines joined with CR LF after each, as a DOS BBS writes them.
    static std::string dosLines(const std::vector<std::string>& lines);
    // Rows 1-25 run together: a message that wrapped at column 80 reads whole again.
    std::string flatScreen();
    // Runs `step`, which must end the program, and gives the local screen it left.
    template <typename F>
    std::string endingScreen(F step) {
        EXPECT_THROW(step(), DoorExit);
        return flatScreen();
    }
    // The failure number `step` ends in, 0 when it ends in none.
    template <typename F>
    int failureOf(F step) {
        try {
            step();
        } catch (const DoorFailure& f) {
            return f.number;
        }
        return 0;
    }
};
