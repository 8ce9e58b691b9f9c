// Asking the caller's terminal what it is (the probe and its answers), keeping what the terminal
// answers by itself out of the caller's keys, and the cursor keys at the board.
#include <string>

#include "board_fixture.h"
#include "door_fixture.h"
#include "driver/answer_filter.h"
#include "driver/caller_probe.h"
#include "driver/idle.h"
#include "game/arguments.h"
#include "script_console.h"

namespace {
const std::string kProbe = "\r\x05\x1b[6n\xC3\xA9\x1b[6n\r\x1b[K";

TEST(ProbeAnswer, TellsTheTerminalsApartByTheTestCharactersWidth) {
    const struct {
        const char* what;
        std::string received;
        bool answered, utf8;
        std::string answerBack, typed;
        int missing;
    } cases[] = {
        {"UTF-8", "\x1b[1;1R\x1b[1;2R", true, true, "", "", 0},
        {"code page 437", "\x1b[1;1R\x1b[1;3R", true, false, "", "", 0},
        {"code page 437 drawing ENQ as a club", "\x1b[1;2R\x1b[1;4R", true, false, "", "", 0},
        {"minicom: its answer-back first", "Minicom2.8\x1b[24;1R\x1b[24;3R", true, false, "Minicom2.8", "", 0},
        {"PuTTY in UTF-8, answer-back and all", "PuTTY\x1b[3;1R\x1b[3;2R", true, true, "PuTTY", "", 0},
        {"keys typed after the answers are the caller's", "\x1b[1;1R\x1b[1;2Rn\r", true, true, "", "n\r", 0},
        {"one report in time", "\x1b[1;1R", false, false, "", "", 1},
        {"no answer at all", "", false, false, "", "", 2},
        {"an answer-back and no reports", "VT100", false, false, "VT100", "", 2},
        {"too much to be an answer-back", std::string(65, 'x'), false, false, "", std::string(65, 'x'), 2},
        {"not quite a report", "\x1b[1;1X\x1b[1;1R\x1b[1;2R", true, true, "\x1b[1;1X", "", 0},
        // Enter pressed as the probe went out arrives first: no answer-back starts with it.
        {"an Enter in flight, no answer-back", "\r\x1b[1;1R\x1b[1;2R", true, true, "", "\r", 0},
        {"an Enter in flight, then PuTTY", "\r\nPuTTY\x1b[3;1R\x1b[3;2Rn", true, true, "PuTTY", "\r\nn", 0},
    };
    for (const auto& c : cases) {
        std::string typed;
        int missing = -1;
        const TerminalAnswer a = readProbeAnswer(c.received, typed, missing);
        EXPECT_EQ(a.answered, c.answered) << c.what;
        EXPECT_EQ(a.utf8, c.utf8) << c.what;
        EXPECT_EQ(a.answerBack, c.answerBack) << c.what;
        EXPECT_EQ(typed, c.typed) << c.what;
        EXPECT_EQ(missing, c.missing) << c.what;
    }
}

TEST(ProbeAnswer, ASlowSerialLineWaitsAsLongAsTheBytesTakeToCross) {
    EXPECT_EQ(probeWaitMs(0), kProbeMs);       // a socket
    EXPECT_EQ(probeWaitMs(115200), kProbeMs);  // fast enough not to matter
    EXPECT_GT(probeWaitMs(300), kProbeMs + 3000);  // 100 characters at 30 a second
    EXPECT_GT(probeWaitMs(2400), kProbeMs + 400);
}

// The door's side: the probe on a scripted line whose terminal answers as told.
class Probe : public DoorTest {
protected:
    void answerWith(const std::string& answer) {
        line.onSend = [this, answer] {
            if (line.sent.empty()) line.feed(answer);
        };
    }
};

TEST_F(Probe, SendsOnlyTheProbeAndSetsTheCharacterSetFromTheAnswer) {
    const struct {
        std::string answer;
        bool fromTerminal, utf8Before, utf8After;
    } cases[] = {
        {"\x1b[1;1R\x1b[1;2R", true, false, true},
        {"\x1b[1;1R\x1b[1;3R", true, false, false},
        {"", true, false, false},                    // silent: code page 437
        {"\x1b[1;1R\x1b[1;2R", false, false, false},  // --charset cp437: asked, not changed
    };
    for (const auto& c : cases) {
        startAfresh();
        line = host::ScriptedLine{};
        connectCaller();
        port.utf8 = c.utf8Before;
        port.charsetFromTerminal = c.fromTerminal;
        answerWith(c.answer);
        const int64_t before = clock.steadyMs();
        const TerminalAnswer a = COMPROBE(1000);
        EXPECT_EQ(line.sent, kProbe);
        EXPECT_EQ(port.utf8, c.utf8After) << c.answer;
        EXPECT_EQ(a.answered, !c.answer.empty());
        // An answer ends the wait at once; silence waits the whole second.
        EXPECT_EQ(clock.steadyMs() - before, c.answer.empty() ? 1000 : 0);
        EXPECT_EQ(COMEMPTY(), 1) << "an answer is no key";
    }
}

TEST_F(Probe, KeysTypedMeanwhileStayForTheDoor) {
    connectCaller();
    port.charsetFromTerminal = true;
    answerWith("\x1b[1;1R\x1b[1;2R\xC3\xA9n");
    COMPROBE(1000);
    ASSERT_TRUE(port.utf8);
    EXPECT_EQ(COMRECV(), 0x82) << "typed in UTF-8, taken as code page 437";
    EXPECT_EQ(COMRECV(), 'n');
    EXPECT_EQ(COMRECV(), -1);
}

TEST_F(Probe, KeysTypedBeforeTheProbeOrTooLateForAnAnswerBackAreKeys) {
    // A silent terminal whose caller presses Enter at the blank screen, before the probe goes out
    // and again half a second after: neither is its answer-back, both are his keys.
    connectCaller();
    port.charsetFromTerminal = true;
    line.feed("\r");
    bool typedLate = false;
    clock.duringWait = [&] {
        if (typedLate) return;
        typedLate = true;
        clock.advanceMs(500);
        line.feed("x");
    };
    const TerminalAnswer a = COMPROBE(1000);
    EXPECT_FALSE(a.answered);
    EXPECT_EQ(a.answerBack, "");
    EXPECT_EQ(port.answers.answerBack, "");
    EXPECT_EQ(COMRECV(), '\r');
    EXPECT_EQ(COMRECV(), 'x');
    EXPECT_EQ(COMRECV(), -1);
}

// The time runs out in the middle of a cursor report: its start waits for its rest, and the
// whole report, late, is dropped; it never reaches the door as an ESC and keys.
TEST_F(Probe, AReportCutOffByTheTimeLimitIsDroppedWhenItsRestComes) {
    connectCaller();
    answerWith("\x1b[1;1R\x1b[1;");
    const TerminalAnswer a = COMPROBE(1000);
    EXPECT_FALSE(a.answered);
    line.feed("2Rn");
    std::string keys;
    for (int16_t c = COMRECV(); c >= 0; c = COMRECV()) keys += static_cast<char>(c);
    EXPECT_EQ(keys, "n");
}

TEST_F(Probe, ACallerWhoHangsUpMeanwhileEndsTheCall) {
    connectCaller();
    line.onSend = [this] { line.up = false; };
    EXPECT_THROW(COMPROBE(1000), DoorExit);
    EXPECT_TRUE(line.closed);
}

TEST_F(Probe, ASysopsTerminalALocalGameAndAForcedUtf8CallerAreNeverAsked) {
    port.askTerminal = true;
    port.charsetFromTerminal = true;
    caller.ansiMode = 1;
    playLocal();
    ASKTERMINAL();
    EXPECT_EQ(received(), "");
    EXPECT_EQ(clock.steadyMs(), 0);

    connectCaller();  // --charset utf8
    port.askTerminal = port.charsetFromTerminal = false;
    port.utf8 = true;
    ASKTERMINAL();
    EXPECT_EQ(received(), "");
    EXPECT_EQ(kit.charsetNote, "UTF-8 set");
}

TEST_F(Probe, TheStatusLineAndTheErrorLogSayWhatWasFound) {
    const struct {
        std::string answer;
        const char* shown;
        size_t logged;
    } cases[] = {
        {"\x1b[1;1R\x1b[1;2R", "UTF-8 found", 0},
        {"\x1b[1;1R\x1b[1;3R", "CP437 found", 0},
        {"", "CP437 (no answer)", 1},
        {"Minicom2.8\x1b[1;1R\x1b[1;3R", "CP437 found", 1},
    };
    for (const auto& c : cases) {
        startAfresh();
        line = host::ScriptedLine{};
        errorLog.lines.clear();
        connectCaller();
        port.askTerminal = port.charsetFromTerminal = true;
        caller.ansiMode = 1;
        caller.userName = "ANN";
        answerWith(c.answer);
        ASKTERMINAL();
        STATUS(0);
        EXPECT_EQ(row(24).substr(41, 26), (" " + std::string(c.shown)).append(25 - std::string(c.shown).size(), ' '));
        EXPECT_EQ(errorLog.lines.size(), c.logged) << c.shown;
    }
    ASSERT_FALSE(errorLog.lines.empty());
    EXPECT_NE(errorLog.lines.back().find("\"Minicom2.8\""), std::string::npos) << errorLog.lines.back();
}

// What arrives after the probe: the terminal's answers are dropped, the caller's keys kept.
class Answers : public DoorTest {
protected:
    void SetUp() override {
        DoorTest::SetUp();
        connectCaller();
    }
    std::string keysNow() {
        std::string out;
        for (int16_t c = COMRECV(); c >= 0; c = COMRECV()) out += static_cast<char>(c);
        return out;
    }
};

TEST_F(Answers, AnAnswerBackAfterEachClubIsNoKey) {
    port.answers.answerBack = "Minicom2.8";
    const struct {
        const char* what;
        int clubs;
        std::vector<std::string> reads;
        std::string keys;
    } cases[] = {
        {"one club, one answer", 1, {"Minicom2.8"}, ""},
        {"three clubs, answers with a key among them", 3, {"Minicom2.8Minicom2.8NMinicom2.8"}, "N"},
        {"an answer split over reads", 1, {"Mini", "com2.8", "t"}, "t"},
        {"no club sent: the same text is typing", 0, {"Minicom2.8"}, "Minicom2.8"},
        {"a start that goes another way is the caller's", 1, {"Min", "N", "Minicom2.8"}, "MinN"},
    };
    for (const auto& c : cases) {
        port.answers = AnswerFilter{};
        port.answers.answerBack = "Minicom2.8";
        for (int i = 0; i < c.clubs; ++i) COMSEND(0x05);
        COMFLUSH();
        std::string keys;
        for (const std::string& r : c.reads) {
            line.feed(r);
            keys += keysNow();
        }
        EXPECT_EQ(keys, c.keys) << c.what;
    }
}

TEST_F(Answers, AHeldKeyIsTheCallersOnceItWaitedAndTheWaitWakesForIt) {
    port.answers.answerBack = "Minicom2.8";
    COMSEND(0x05);
    COMFLUSH();
    line.feed("M");
    EXPECT_EQ(keysNow(), "") << "may be the answer's start";
    // The door's wait for a key ends when the held byte becomes a key, not at the next second.
    const int64_t before = clock.steadyMs();
    EXPECT_TRUE(waitForInput(WaitFor::callerBytes, 60000));
    EXPECT_EQ(clock.steadyMs() - before, AnswerFilter::kHoldMs);
    EXPECT_EQ(keysNow(), "M");
}

// On a slow line the answer to a club at the end of a long screen comes once the screen has
// crossed: the window for it opens from then, not from when the screen was handed over.
TEST_F(Answers, OnASlowLineTheAnswerWindowAllowsForTheBytesStillCrossing) {
    port.rate = 2400;
    port.answers.answerBack = "Minicom2.8";
    COMSENDSTR(std::string(2857, ' ') + "\x05");  // a board's worth, about 12 s at 2400 bps
    COMFLUSH();
    clock.advanceMs(AnswerFilter::kAnswerMs + 6000);
    line.feed("Minicom2.8");
    EXPECT_EQ(keysNow(), "");
}

// A held byte let go into a ring the caller has nearly filled takes its room from what is read
// next: nothing overruns the ring (which would look empty and lose all it holds).
TEST_F(Answers, AHeldByteLetGoIntoANearlyFullRingLeavesNoKeyLost) {
    const std::string typedAhead(PortState::kRingSize - 10, 'x');
    COMTAKETYPED(typedAhead);
    port.answers.answerBack = "Minicom2.8";
    COMSEND(0x05);
    COMFLUSH();
    line.feed("M");
    COMFILLRING();
    clock.advanceMs(AnswerFilter::kHoldMs);
    line.feed(std::string(20, 'y'));
    COMFILLRING();
    EXPECT_EQ(COMRINGCOUNT(), PortState::kRingSize - 1);
    EXPECT_EQ(keysNow(), typedAhead + "M" + std::string(20, 'y')) << "the rest comes as the ring empties";
}

TEST_F(Answers, LateCursorReportsAreDroppedAndArrowsStillPass) {
    noteReportsDue(port.answers, 2, clock.steadyMs());
    line.feed("\x1b[24;1R");
    EXPECT_EQ(keysNow(), "");
    line.feed("\x1b[A");
    EXPECT_EQ(keysNow(), "\x1b[A");
    line.feed("\x1b[2");
    EXPECT_EQ(keysNow(), "");
    line.feed("4;3R8");
    EXPECT_EQ(keysNow(), "8");
    // Both came: a third report-like text is typing.
    line.feed("\x1b[1;1R");
    EXPECT_EQ(keysNow(), "\x1b[1;1R");
}

TEST_F(Answers, AnswersExpectedNoLongerAfterTheirTime) {
    port.answers.answerBack = "AB";
    COMSEND(0x05);
    COMFLUSH();
    clock.advanceMs(AnswerFilter::kAnswerMs + 1);
    line.feed("AB");
    EXPECT_EQ(keysNow(), "AB");
}

TEST(Arguments, CharsetChoices) {
    using C = ProgramOptions::Charset;
    const struct {
        std::vector<std::string> args;
        C charset;
        bool error;
    } cases[] = {
        {{}, C::automatic, false},
        {{"--charset", "auto"}, C::automatic, false},
        {{"--charset=cp437"}, C::cp437, false},
        {{"--charset", "utf8"}, C::utf8, false},
        {{"--utf8"}, C::utf8, false},
        {{"--utf8", "--charset", "utf8"}, C::utf8, false},
        {{"--utf8", "--charset", "cp437"}, C::utf8, true},
        {{"--charset", "latin1"}, C::automatic, true},
        {{"--charset"}, C::automatic, true},
        {{"--charset", "cp437", "--watch"}, C::cp437, true},
    };
    for (const auto& c : cases) {
        const ProgramOptions o = parseArguments(c.args);
        EXPECT_EQ(!o.error.empty(), c.error) << o.error;
        if (!c.error) {
            EXPECT_EQ(o.charset, c.charset);
        }
    }
}

TEST(BoardKeys, CursorKeySequencesAreTheDigitKeys) {
    const struct {
        std::string keys;
        std::string acted;
    } cases[] = {
        {"\x1b[A\x1b[B\x1b[C\x1b[D", "\x1b[8\x1b[2\x1b[6\x1b[4"},
        {"\x1bOA\x1bOB\x1bOC\x1bOD", "\x1bO8\x1bO2\x1bO6\x1bO4"},
        {"\x1b" "D", "\x1b" "D"},      // a lone ESC, then discard
        {"[A", "[A"},                  // no ESC: no sequence
        {"\x1b[\x1b[A", "\x1b[\x1b[8"},  // a sequence begun again
        {"\x1b[ZA", "\x1b[ZA"},
        // A terminal's other keys act on nothing: Shift-Left moves as Left, Insert and F2 are no
        // commands (F2's Q would quit, Shift-Left's 2 and D would move and discard).
        {"\x1b[1;2D", std::string("\x1b[\0\0\0" "4", 6)},
        {"\x1b[2~Q", std::string("\x1b[\0\0Q", 5)},
        {"\x1bOQ\x1bOA", std::string("\x1bO\0\x1bO8", 6)},
    };
    for (const auto& c : cases) {
        int16_t sequence = 0;
        std::string acted;
        for (char k : c.keys) acted += static_cast<char>(BoardKeyOf(k, sequence));
        EXPECT_EQ(acted, c.acted);
    }
}

class BoardArrows : public BoardTest {
protected:
    ScriptConsole script;
    void SetUp() override {
        BoardTest::SetUp();
        host::machine.console = &script;
        connectCaller();
        DealBoard();
    }
    int16_t cursorSlot() { return SlotAtCursor(game.cursorRow, game.cursorCol); }
};

TEST_F(BoardArrows, TheCallersArrowsMoveTheCursorEvenSplitAndTheSysopsKeepTheirMeaning) {
    // ESC in one read, the rest in the next; the sysop's up arrow in between adds time.
    script.then([&] { line.feed("\x1b"); });
    script.key(bioskey::up);
    script.then([&] {
        EXPECT_EQ(kit.timeAdjust, 5);
        EXPECT_EQ(cursorSlot(), 1);
        line.feed("[C");
    });
    script.key(bioskey::down);
    script.then([&] {
        EXPECT_EQ(kit.timeAdjust, 0);
        EXPECT_EQ(cursorSlot(), 2);
        line.feed("\x1bOB\x1b[D");
    });
    script.text("Z");
    script.then([&] { EXPECT_EQ(cursorSlot(), 5); });
    EXPECT_THROW(BoardKeyLoop(), EndOfScript);
}
}  // namespace
