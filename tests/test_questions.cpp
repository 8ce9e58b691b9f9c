// The terminal questions and the music sequence, as the caller receives them.
#include <algorithm>

#include "present/present_state.h"
#include "present/questions.h"
#include "script_console.h"
#include "setup_fixture.h"

namespace {
const std::string kTune = "\x1b[MBT180O2P2P8L8GGGL2E-P24P8L8FFFL2D\x0e";
const std::string kAnsiQuestion = "\x1b[1;1HCan you Display  ANSI GRAPHICS <Y/n>";
const std::string kAnsiOn =
    "\x1b[1;1H\x1b[0;1;31mA\x1b[0;1;32mN\x1b[0;1;33mS\x1b[0;1;35mI \x1b[0;1;37mMODE ON" + std::string(26, ' ');
const std::string kMusicQuestion =
    "\x1b[14;24H\x1b[0;1;36mDid You Hear The \x1b[0;1;31mA\x1b[0;1;32mN\x1b[0;1;34mS\x1b[0;1;36mI\x1b[0;1;37m MUSIC"
    "\x1b[0;1;32m (\x1b[0;1;37mY\x1b[0;1;31m/n\x1b[0;1;32m)";
}  // namespace

class Questions : public SetupTest {
protected:
    ScriptConsole script;

    void SetUp() override {
        SetupTest::SetUp();
        connectCaller();
        caller.pageLength = 24;
        musicFlag = 0;
    }
    // The sysop types for the caller: keys arrive only when the door waits for them.
    void answer(const std::string& keys) {
        host::machine.console = &script;
        script.text(keys);
    }
};

TEST_F(Questions, MusicSequenceBytes) {
    musicFlag = 1;
    PLAYMUSIC(kTestTune);
    EXPECT_EQ(received(), kTune) << "ESC [, the tune in capitals, 0x0E, and nothing locally";
    EXPECT_EQ(screen().bells, 0u);

    // A UTF-8 caller gets the very same bytes: none of them is a glyph to translate.
    fresh();
    port.utf8 = true;
    musicFlag = 1;
    PLAYMUSIC(kTestTune);
    COMFLUSH();
    EXPECT_EQ(line.sent, kTune);
    port.utf8 = false;

    // Only while the flag is exactly 1.
    for (int16_t flag : {0, 2}) {
        fresh();
        musicFlag = flag;
        PLAYMUSIC(kTestTune);
        EXPECT_EQ(received(), "");
    }

    // In local play the sysop's terminal rings once instead.
    fresh();
    playLocal();
    musicFlag = 1;
    PLAYMUSIC(kTestTune);
    EXPECT_EQ(received(), "");
    EXPECT_EQ(screen().bells, 1u);
}

TEST_F(Questions, MusicQuestion) {
    const struct {
        const char* keys;
        int16_t flag;
    } cases[] = {{"\r", 1}, {"y", 1}, {"Y", 1}, {"n", 0}, {"N", 0}, {"x?\r", 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.keys);
        fresh();
        caller.ansiMode = 1;
        line.feed(c.keys);
        MUSICASK(12, 30);
        EXPECT_EQ(musicFlag, c.flag);
        const std::string got = received();
        const std::string opening = "\x1b[0;37m\x1b[2J\x1b[0;30m" + kTune + "\x1b[12;30H\x1b[0;1;37m";
        EXPECT_EQ(got.substr(0, opening.size()), opening) << "the tune plays though the flag was 0";
        EXPECT_EQ(got.substr(got.size() - kMusicQuestion.size()), kMusicQuestion) << "other keys add nothing";
        EXPECT_EQ(row(14).substr(23, 33), "Did You Hear The ANSI MUSIC (Y/n)");
    }
    std::string staff;
    for (int r = 5; r <= 9; ++r) staff += row(r).substr(16, 45);
    EXPECT_EQ(std::count(staff.begin(), staff.end(), '\x0e'), 14);
    EXPECT_EQ(std::count(staff.begin(), staff.end(), '\xc4'), 5 * 45 - 14);
}

TEST_F(Questions, AnsiQuestion) {
    // Yes, in its three forms.
    for (const char* key : {"\r", "y", "Y"}) {
        SCOPED_TRACE(key);
        fresh();
        line.feed(key);
        ANSIASK(1, 1);
        EXPECT_EQ(caller.ansiMode, 1);
        EXPECT_EQ(received(), kAnsiQuestion + kAnsiOn);
    }
    // Any other key asks again in the same place.
    fresh();
    line.feed("x\r");
    ANSIASK(1, 1);
    EXPECT_EQ(received(), kAnsiQuestion + kAnsiQuestion + kAnsiOn);

    // No: told, and back to the BBS.
    fresh();
    config.bbsName = "MOSS BBS";
    line.feed("n");
    EXPECT_THROW(ANSIASK(1, 1), DoorExit);
    EXPECT_EQ(caller.ansiMode, 0);
    const std::string got = received();
    EXPECT_EQ(got.find(kAnsiQuestion + "\x1b[1;1HANSI Disabled" + std::string(25, ' ') +
                       "\x1b[2;2HSorry Must Use Ansi Graphics"),
              0u)
        << got;
    EXPECT_NE(got.find("Returning to MOSS BBS."), std::string::npos);
}

TEST_F(Questions, AnsiHelpThenTheQuestionAgain) {
    for (bool helpThere : {true, false}) {
        SCOPED_TRACE(helpThere ? "with ansi.hlp" : "without");
        fresh();
        if (helpThere) writeFile("ansi.hlp", "ANSI is colour.\r\n");
        answer("? y");  // the question, the key after the help, the question again
        ANSIASK(1, 1);
        EXPECT_EQ(caller.ansiMode, 1);
        const std::string help = helpThere ? "\r\nANSI is colour.\r\n\r\n" : "";
        std::string erase;
        for (int i = 0; i < 28; ++i) erase += "\b \b";
        EXPECT_EQ(received(), kAnsiQuestion + "\x0c" + help + "\x1b[23;26HPress [Any Key] To Continue " + erase +
                                  "\x0c" + kAnsiQuestion + kAnsiOn);
        EXPECT_TRUE(script.steps.empty());
    }
}
