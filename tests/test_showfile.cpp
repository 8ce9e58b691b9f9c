// SHOWFILE with a caller on the line: the bytes he gets, the pieces' line count, the markers,
// the page prompt's answers and the stop keys from either side.
#include <sys/stat.h>

#include "script_console.h"
#include "setup_fixture.h"

namespace {
const std::string kPromptR = "MORE - [Y]es, [N]o, [C]ontinous, [R]edisplay ";
const std::string kAnyKey = "Press [Any Key] To Continue ";

std::string eraseBack(int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += "\b \b";
    return s;
}

size_t count(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t p = text.find(what); p != std::string::npos; p = text.find(what, p + 1)) ++n;
    return n;
}
}  // namespace

class ShowFile : public SetupTest {
protected:
    void SetUp() override {
        SetupTest::SetUp();
        connectCaller();
        caller.userName = "PIECE TESTER";
        caller.pageLength = 1000;
    }
    // A new door in a new directory, for the next case of a table.
};

TEST_F(ShowFile, EveryByteGoesOutAndEveryLineFeedCounts) {
    const struct {
        const char* what;
        std::string bytes;
        int16_t lines;
    } cases[] = {
        {"an empty file", "", 0},
        {"exactly one block", std::string(16 * 64, 'x').replace(63, 1, "\n"), 1},
        {"a line feed at a block's last byte", std::string(1023, 'a') + "\n" + "tail\n", 2},
        {"a line feed at a block's next-to-last byte", std::string(1022, 'a') + "\nb" + "c\n", 2},
        {"a line far longer than a block", std::string(5000, 'z'), 0},
        {"no line feed at the end", "one\r\ntwo", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fresh();
        writeFile("screen.txt", c.bytes);
        screen().clearRows(23, 24, 0x07);
        EXPECT_EQ(SHOWFILE("screen.txt"), 0);
        EXPECT_EQ(received(), "\r\n" + c.bytes + "\r\n");
        EXPECT_EQ(kit.lineCount, c.lines + 1) << "the closing line break counts too";
        EXPECT_NE(row(24).find("PIECE TESTER"), std::string::npos) << "the status lines are drawn again";
        EXPECT_EQ(kit.moreEnabled, 0);
        EXPECT_TRUE(screen().cursorVisible);
    }
}

TEST_F(ShowFile, MissingPipeOrDirectoryShowsNothing) {
    ASSERT_EQ(mkfifo((dir + "/pipe.scr").c_str(), 0600), 0);
    ASSERT_EQ(mkdir((dir + "/dir.scr").c_str(), 0700), 0);
    for (const char* name : {"missing.scr", "pipe.scr", "dir.scr"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(SHOWFILE(name), 1);
        EXPECT_EQ(received(), "") << "not even a line break";
    }
}

TEST_F(ShowFile, AnAnsiCallerGetsTheGVariantWhenThereIsOne) {
    const struct {
        int16_t ansi;
        bool variant;
        const char* shown;
    } cases[] = {{1, true, "coloured\r\n"}, {1, false, "plain\r\n"}, {0, true, "plain\r\n"}};
    for (const auto& c : cases) {
        fresh();
        caller.ansiMode = c.ansi;
        writeFile("help.txt", "plain\r\n");
        if (c.variant) writeFile("help.txtG", "coloured\r\n");
        EXPECT_EQ(SHOWFILE("help.txt"), 0);
        EXPECT_EQ(received(), std::string("\r\n") + (c.ansi ? colour::yellow : "") + c.shown + "\r\n");
    }
}

TEST_F(ShowFile, ClearScreenInTheFirstLineClearsTheLocalRowsToo) {
    CONGOTOWRITE(5, 1, "left over");
    writeFile("clear.scr", "\x1b[2JHi\r\n");
    SHOWFILE("clear.scr");
    EXPECT_EQ(received(), "\x1b[5;1Hleft over\r\n\x1b[2JHi\r\n\r\n") << "passed on as it is";
    EXPECT_EQ(row(5), std::string(80, ' '));
    EXPECT_EQ(row(1).substr(0, 6), std::string(4, '\0') + "Hi") << "locally the sequence became NULs";

    // Further down it is no longer the file's own clear: the local console just interprets it.
    writeFile("later.scr", "Hi\r\n\x1b[2JThere\r\n");
    SHOWFILE("later.scr");
    EXPECT_EQ(row(1).substr(0, 5), "There");
}

TEST_F(ShowFile, MarkersChooseHowTheFileIsPaged) {
    caller.pageLength = 2;
    const std::string lines = "1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n";
    // "{": never paged.
    writeFile("plain.scr", "{" + lines);
    SHOWFILE("plain.scr");
    EXPECT_EQ(received(), "\r\n" + std::string(1, '\0') + lines + "\r\n");

    // "@": the any-key prompt at every page, and Ctrl-K typed meanwhile does not stop the file
    // (each one answers a prompt instead).
    fresh();
    caller.pageLength = 2;
    writeFile("pause.scr", "@" + lines);
    line.feed("\x0b\x0b\x0b");
    SHOWFILE("pause.scr");
    const std::string got = received();
    EXPECT_EQ(count(got, kAnyKey), 3u) << got;
    EXPECT_NE(got.find("6\r\n"), std::string::npos) << "shown to the end";
    EXPECT_EQ(got[2], '\0');
}

TEST_F(ShowFile, PagePromptAnswers) {
    ScriptConsole script;
    const std::string page = kPromptR + eraseBack(45);
    const struct {
        const char* keys;
        std::string shown;
    } cases[] = {
        {"N", "L1\nL2\n" + page + "\r\n"},
        {"C", "L1\nL2\n" + page + "L3\nL4\nL5\n"},
        {"RYY", "L1\nL2\n" + page + "L1\nL2\n" + page + "L3\nL4\n" + page + "L5\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.keys);
        fresh();
        host::machine.console = &script;
        caller.pageLength = 2;
        writeFile("five.txt", "L1\nL2\nL3\nL4\nL5\n");
        script.text(c.keys);
        SHOWFILE("five.txt");
        EXPECT_EQ(received(), "\r\n" + c.shown + "\r\n");
        EXPECT_TRUE(script.steps.empty());
        EXPECT_EQ(kit.stopOutput, 0);
        EXPECT_EQ(kit.redisplay, 0);
        EXPECT_EQ(kit.moreStyle, 0);
    }
}

TEST_F(ShowFile, CtrlKOrCtrlXFromEitherSideStopsOtherKeysAreDropped) {
    const struct {
        bool local;
        char key;
        bool stops;
    } cases[] = {
        {false, '\x0b', true}, {false, '\x18', true}, {true, '\x0b', true}, {true, '\x18', true},
        {false, 'x', false},   {true, 'x', false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.local ? "local " : "caller ") + std::to_string(c.key));
        fresh();
        writeFile("abc.txt", "A\r\nB\r\nC\r\n");
        if (c.local) {
            typeKey(charKey(c.key));
        } else {
            line.feed(std::string(1, c.key));
        }
        SHOWFILE("abc.txt");
        EXPECT_EQ(received(), c.stops ? "\r\nA\r\n\r\n\r\n" : "\r\nA\r\nB\r\nC\r\n\r\n");
        EXPECT_TRUE(console.keys.empty());
        EXPECT_TRUE(line.incoming.empty()) << "taken, whatever it was";
    }
}
