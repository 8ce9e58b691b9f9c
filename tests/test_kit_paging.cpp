// The page prompt after counted line breaks, and continuous output.
#include "door_fixture.h"

namespace {
const std::string kPlain = "MORE - [Y]es, [N]o, [C]ontinous ";
const std::string kPlainR = "MORE - [Y]es, [N]o, [C]ontinous, [R]edisplay ";
const std::string kAnsi =
    "\x1b[1;31;40mMORE - \x1b[33m[\x1b[31mY\x1b[33m]es, [\x1b[31mN\x1b[33m]o, [\x1b[31mC\x1b[33m]ontinous\x1b[0m ";
const std::string kAnsiR =
    "\x1b[1;31;40mMORE - \x1b[33m[\x1b[31mY\x1b[33m]es, [\x1b[31mN\x1b[33m]o, [\x1b[31mC\x1b[33m]ontinous, "
    "[\x1b[31mR\x1b[33m]edisplay\x1b[0m ";
std::string erase(int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += "\b \b";
    return s;
}
}  // namespace

class More : public DoorTest {
protected:
    void SetUp() override {
        DoorTest::SetUp();
        connectCaller();
        caller.pageLength = 2;
        kit.moreEnabled = 1;
    }
    // Two line breaks reach the page boundary; returns what the caller got after them.
    std::string pageWith(const std::string& answer) {
        line.feed(answer);
        NEWLINES(2);
        return received().substr(4);
    }
};

TEST_F(More, AnswersAndPromptStyles) {
    const struct {
        int16_t style, ansi;
        const char* answers;  // keys fed; the last one is the accepted answer
        std::string prompt, eraser;
        int16_t stop, nonStop, redisplay;
    } cases[] = {
        {0, 0, "Y", kPlain, erase(32), 0, 0, 0},
        {0, 0, "y", kPlain, erase(32), 0, 0, 0},
        {0, 0, " ", kPlain, erase(32), 0, 0, 0},
        {0, 0, "\r", kPlain, erase(32), 0, 0, 0},
        {0, 0, "c", kPlain, erase(32), 0, 1, 0},
        {0, 0, "rxn", kPlain, erase(32), 1, 0, 0},  // R refused at the plain prompt
        {1, 0, "r", kPlainR, erase(45), 0, 0, 1},
        {0, 1, "Y", kAnsi, "\x1b[32D\x1b[K\x1b[0;1;33m", 0, 0, 0},
        {1, 1, "R", kAnsiR, "\x1b[45D\x1b[K\x1b[0;1;33m", 0, 0, 1},
    };
    for (const auto& c : cases) {
        SetUp();
        kit.moreStyle = c.style;
        caller.ansiMode = c.ansi;
        const std::string got = pageWith(c.answers);
        const std::string tail = std::string(c.answers).back() == 'n' ? "\r\n" : "";
        EXPECT_EQ(got, c.prompt + c.eraser + tail) << c.answers;
        EXPECT_EQ(kit.stopOutput, c.stop) << c.answers;
        EXPECT_EQ(kit.nonStop, c.nonStop) << c.answers;
        EXPECT_EQ(kit.redisplay, c.redisplay) << c.answers;
        EXPECT_FALSE(screen().cursorVisible) << "hidden again after the prompt";
    }
}

TEST_F(More, AnyKeyStyle) {
    kit.moreStyle = 2;
    EXPECT_EQ(pageWith("q"), "Press [Any Key] To Continue " + erase(28));
}

TEST_F(More, NoPromptOutsideAFileDisplayButLinesStillCount) {
    kit.moreEnabled = 0;
    NEWLINES(5);
    EXPECT_EQ(received(), "\r\n\r\n\r\n\r\n\r\n");
    EXPECT_EQ(kit.lineCount, 1);
}

TEST_F(More, PageLengthZeroMeansContinuousOutput) {
    caller.pageLength = 0;
    NEWLINES(30);
    EXPECT_EQ(kit.nonStop, 1);
    std::string breaks;
    for (int i = 0; i < 30; ++i) breaks += "\r\n";
    EXPECT_EQ(received(), breaks) << "no prompt, ever";
}

TEST_F(More, CtrlKOrCtrlXStopsContinuousOutput) {
    kit.nonStop = 1;
    NEWLINES(2);
    EXPECT_EQ(kit.nonStop, 1);
    line.feed("\x0b");
    line.feed("Y");
    NEWLINES(2);
    EXPECT_EQ(kit.nonStop, 0);
    EXPECT_NE(received().find(kPlain), std::string::npos) << "the prompt is back";
    // The local key is taken first and a received byte after it; the later one counts.
    kit.nonStop = 1;
    typeKey(charKey('\x18'));
    line.feed("a");
    NEWLINES(2);
    EXPECT_EQ(kit.nonStop, 1);
    typeKey(charKey('\x18'));
    typeKey(charKey('y'));
    NEWLINES(2);
    EXPECT_EQ(kit.nonStop, 0);
}

TEST_F(More, SysopKeysActDuringOutputOthersWait) {
    caller.pageLength = 100;
    typeKey(bioskey::home);
    NEWLINES(1);
    EXPECT_TRUE(console.keys.empty()) << "Home is taken and acted on";
    typeKey(bioskey::pgup);
    NEWLINES(1);
    EXPECT_TRUE(console.keys.empty()) << "PgUp is taken without effect";
    typeKey(charKey('a'));
    NEWLINES(1);
    EXPECT_EQ(console.keys.words.size(), 1u) << "an ordinary key stays waiting";
}
