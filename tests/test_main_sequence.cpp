// Whole stretches of the start-up in-process: a copy of the sample door directory, typed keys,
// the fake clock, and RunDoor run to its end.
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>

#include "door_fixture.h"
#include "line_pairs.h"
#include "scratch_dir.h"
#include "driver/serial.h"
#include "game/game_state.h"
#include "script_console.h"
#include "game/mosscard.h"
#include "game/players.h"
#include "host/door_files.h"
#include "present/present_state.h"

namespace {

class MainSequence : public DoorTest {
protected:
    ScratchDir scratch;
    const std::string& dir = scratch.path;

    void SetUp() override {
        DoorTest::SetUp();
        std::filesystem::copy(MOSSCARD_DATA_DIR, dir, std::filesystem::copy_options::recursive);
    }
    int run(const std::string& commandLine = "LOCAL") {
        ProgramOptions o;
        o.commandLine = commandLine;
        return RunDoor(o);
    }

    // A real caller, Ann Other, on a socket handed over by DOOR32.SYS with the given emulation
    // (0: no ANSI), so that every byte the door sends can be read back once it has ended.
    int callerFds[2] = {-1, -1};
    void socketCaller(int emulation) {
        ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, callerFds), 0);
        std::ofstream(dir + "/DOOR32.SYS") << "2\r\n" << callerFds[0] << "\r\n38400\r\nBBS\r\n1\r\nAnn Other\r\nANN\r\n"
                                           << "10\r\n60\r\n" << emulation << "\r\n1\r\n";
    }
    // The temporary screen files the run made and did not take away.
    std::vector<std::string> screenFilesLeft() {
        std::vector<std::string> left;
        for (const auto& e : std::filesystem::directory_iterator(dir))
            if (e.path().filename().string().starts_with("screen.")) left.push_back(e.path().filename());
        return left;
    }
    // After the run: all the caller received. The door closed its end as the call ended.
    std::string callerBytes() {
        const std::string got = drain(callerFds[1], 0);
        close(callerFds[1]);
        return got;
    }
};

TEST_F(MainSequence, LocalGameFromLogInToQuit) {
    ScriptConsole script;
    host::machine.console = &script;
    script.text("tester\r");  // the name
    script.text("y");         // "Is This Correct"
    script.text("n");         // no alias
    script.text(" ");         // the record screen
    script.then([&] { EXPECT_NE(row(14).find("Did You Hear The ANSI MUSIC (Y/n)"), std::string::npos); });
    script.key(bioskey::enter);  // Enter: the music was heard
    script.then([&] {
        EXPECT_EQ(musicFlag, 1);
        EXPECT_NE(row(2).find("\xDB\xDB   \xDB\xDB"), std::string::npos) << "the title picture";
        EXPECT_NE(row(10).find("MOSSCARD v1.0"), std::string::npos) << "its credits";
    });
    script.text(" ");  // the title screen
    script.text("n");  // a new game records the first one (no points yet)
    script.text("6");  // a move, then a tag: points only count once tossed
    script.text("t");
    script.text("q");  // quit from the board
    EXPECT_EQ(run(), 0);
    EXPECT_NE(screenText().find("Returning to MOSSCARD SAMPLE BBS."), std::string::npos) << screenText();
    EXPECT_TRUE(script.steps.empty());
    const std::string players = scratch.read("player.dat");
    ASSERT_EQ(players.size(), 74u);
    EXPECT_EQ(players.substr(0, 30), "TESTER" + std::string(24, ' '));
    EXPECT_EQ(players.substr(30, 30), "TESTER" + std::string(24, ' ')) << "no alias: the name";
    EXPECT_EQ(players.substr(60, 10), "12-12-2026");
    EXPECT_EQ(players.substr(70, 4), std::string(4, '\0'));
    EXPECT_NE(scratch.read("activity.log").find("TESTER"), std::string::npos);
    EXPECT_EQ(screenFilesLeft(), std::vector<std::string>{}) << "screen.LOC outlived the game";
}

TEST_F(MainSequence, ACallerWithoutAnsiIsAskedFirstThenEveryScreenInItsOrder) {
    socketCaller(0);  // the BBS says the caller has no ANSI
    ScriptConsole script;  // the sysop answers for the caller, each key when the door waits
    host::machine.console = &script;
    script.text("y n  n h  q");  // ANSI, alias, record, music, title, help and back, quit
    EXPECT_EQ(run(""), 0);
    const std::string got = callerBytes();
    EXPECT_TRUE(script.steps.empty());
    size_t at = 0;
    for (const char* mark : {"Can you Display  ANSI GRAPHICS <Y/n>", "MODE ON", "Alias", "MUSIC",
                             "A Solitaire Of Fifteens", "Score For This Round", "How To Play",
                             "Score For This Round", "Thanks For Playing Mosscard"}) {
        const size_t next = got.find(mark, at);
        ASSERT_NE(next, std::string::npos) << mark << " after byte " << at;
        at = next;
    }
    const std::string before = got.substr(0, got.find("Can you"));
    EXPECT_EQ(before.find("\x1b[0;"), std::string::npos) << "no colour before he says he has ANSI: " << before;
    EXPECT_NE(before.find('\x0c'), std::string::npos) << "his screen cleared with a form feed";
    EXPECT_EQ(screenFilesLeft(), std::vector<std::string>{}) << "the node's screen file outlived the call";
}

// The same call played twice in one process sends the same bytes and leaves the same page, even
// with another call between them that leaves every layer's records in a state of its own (a
// second node, a caller the sysop gave time, status lines changed, a chat, cards tagged, then a
// hang-up in the middle of the game): a record that the reset misses carries into the last call
// and shows up here.
TEST_F(MainSequence, TheSameCallTwiceInOneProcessSendsTheSameBytes) {
    struct Played {
        std::string sent, page;
    };
    auto playOnce = [&](int node, const std::string& name, const std::function<void(ScriptConsole&, int)>& keys) {
        ScratchDir round;  // a fresh copy of the door's files, current while the call runs
        std::filesystem::copy(MOSSCARD_DATA_DIR, round.path, std::filesystem::copy_options::recursive);
        int fds[2] = {-1, -1};
        EXPECT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0);
        std::ofstream(round.path + "/DOOR32.SYS") << "2\r\n" << fds[0] << "\r\n38400\r\nBBS\r\n1\r\n" << name
                                                  << "\r\nANN\r\n10\r\n60\r\n1\r\n" << node << "\r\n";
        clock.t = {2026, 12, 12, 10, 0, 0, 0};
        clock.steady = 0;
        startAfresh();
        port.askTerminal = port.charsetFromTerminal = true;  // --charset auto, as main sets it
        ScriptConsole script;
        host::machine.console = &script;
        keys(script, fds[1]);
        EXPECT_EQ(run(""), 0);
        EXPECT_TRUE(script.steps.empty());
        host::machine.console = &console;
        Played p{drain(fds[1], 0), screenText()};
        close(fds[1]);
        return p;
    };
    // An ANSI caller, his terminal asked once a call; alias, record, music, title, a move, a tag,
    // help and back, the scoreboard, quit
    auto plainCall = [](ScriptConsole& script, int) { script.text("n  n 6t h s q"); };
    const Played first = playOnce(1, "Ann Other", plainCall);
    const Played between = playOnce(2, "Bob Other", [](ScriptConsole& script, int callerEnd) {
        script.text("n  n 6t");
        for (uint16_t k : {bioskey::up, bioskey::up, bioskey::end, bioskey::pgdn, bioskey::f10}) script.key(k);
        script.text("hello");
        script.key(bioskey::esc);
        script.text("7t8t");
        script.then([callerEnd] { shutdown(callerEnd, SHUT_RDWR); });
    });
    const Played second = playOnce(1, "Ann Other", plainCall);
    ASSERT_NE(first.sent.find("Score For This Round"), std::string::npos) << "the call reached the board";
    ASSERT_NE(first.sent.find("\x1b[6n"), std::string::npos) << "his terminal was asked";
    ASSERT_NE(between.sent.find("This is SYSOP"), std::string::npos) << "the call between chatted";
    EXPECT_EQ(first.sent, second.sent);
    EXPECT_EQ(first.page, second.page);
}

TEST_F(MainSequence, MissingPageScheduleRingsAndTellsTheSysop) {
    unlink((dir + "/page.ctl").c_str());
    // The message stands for three seconds before the log-in clears it; stop the call there.
    typeKey(bioskey::f8);
    EXPECT_EQ(run(), 0);
    EXPECT_GE(screen().bells, 1u);
    EXPECT_GE(clock.waitedMs, 3000);
}

TEST_F(MainSequence, MissingDataFilesAreAllNamedThenTheDoorQuits) {
    socketCaller(1);
    unlink((dir + "/graphic.ndx").c_str());
    unlink((dir + "/graphic.dat").c_str());
    EXPECT_EQ(run(""), 0);
    const std::string got = callerBytes();
    const size_t a = got.find("Can't Find GRAPHIC.NDX\r\n\a");
    const size_t b = got.find("Can't Find GRAPHIC.DAT\r\n\a");
    ASSERT_NE(a, std::string::npos) << got;
    ASSERT_NE(b, std::string::npos) << got;
    EXPECT_LT(a, b);
    EXPECT_EQ(got.find("Can't Find MCARD.CNF"), std::string::npos);
    EXPECT_NE(got.find("Thanks For Playing Mosscard"), std::string::npos) << "the quit screen";
    EXPECT_NE(got.find("Returning to MOSSCARD SAMPLE BBS."), std::string::npos);
    struct stat st{};
    EXPECT_NE(stat((dir + "/player.dat").c_str(), &st), 0) << "the player file is not touched";
    EXPECT_NE(stat((dir + "/activity.log").c_str(), &st), 0);
}

TEST_F(MainSequence, ShortPageScheduleTellsTheSysopAndTheDoorGoesOn) {
    std::ofstream(dir + "/page.ctl") << "ON\r\nON\r\n";
    clock.t.hour = 1;  // an hour the file has: paging would be allowed
    ScriptConsole script;
    host::machine.console = &script;
    script.text("tester\ryn ");  // log-in, no alias, the record screen
    script.key(bioskey::enter);    // the music was heard
    script.text(" q");             // the title screen, then quit from the board
    EXPECT_EQ(run(), 0);
    EXPECT_TRUE(script.steps.empty());
    EXPECT_NE(screenText().find("Thanks For Playing Mosscard"), std::string::npos) << screenText();
    EXPECT_EQ(screenText().find("Error in Module"), std::string::npos) << screenText();
    EXPECT_NE(screenText().find("Returning to MOSSCARD SAMPLE BBS."), std::string::npos) << screenText();
    EXPECT_GE(screen().bells, 1u);
    EXPECT_EQ(mainState.pageSchedule[1], "ON");
    EXPECT_EQ(mainState.pageSchedule[2], "") << "an hour the file lacks: no paging";
}

TEST_F(MainSequence, MissingConfigurationEndsWithItsMessage) {
    EXPECT_EQ(run("LOCAL MCARD09.CNF"), 0);
    EXPECT_NE(screenText().find("ERROR - Could not find configuration file in"), std::string::npos)
        << screenText();
}

TEST_F(MainSequence, OneResetStartsEveryLayersRecordsAfresh) {
    mainState.playerName = "TESTER";
    game.gameScore = 7;
    players.playerRecNo = 9;
    musicFlag = multitaskerFlag = 1;
    kit.lineCount = 5;
    caller.userName = "TESTER";
    config.bbsName = "MOSS BBS";
    connectCaller();
    port.utf8 = true;
    CONWRITE("x");
    resetAllRecords();
    EXPECT_EQ(mainState.playerName, "");
    EXPECT_EQ(game.gameScore, 0);
    EXPECT_EQ(players.playerRecNo, 0);
    EXPECT_EQ(musicFlag + multitaskerFlag, 0);
    EXPECT_EQ(kit.lineCount, 0);
    EXPECT_EQ(caller.userName, "");
    EXPECT_EQ(config.bbsName, "");
    EXPECT_EQ(port.open, 0);
    EXPECT_FALSE(port.utf8);
    EXPECT_EQ(row(1), std::string(80, ' '));
    EXPECT_THROW(COMSIGNALLOST(), DoorExit) << "the kit's carrier handler is set again";
}

}  // namespace
