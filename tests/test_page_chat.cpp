// The caller pages the sysop; the two chat. Both sides are scripted against the fake clock: what
// each side types is laid out on a timeline and arrives while the door waits, as it would.
#include <cstdlib>
#include <functional>
#include <map>

#include "board_fixture.h"
#include "door_fixture.h"
#include "driver/idle.h"
#include "host/page_notify.h"

namespace {

// The fake clock with things that happen at given moments (milliseconds of the steady clock).
// A wait that reaches the next moment ends there, as a poll ends when input arrives.
struct Timeline final : host::Clock {
    host::FakeClock& fake;
    std::multimap<int64_t, std::function<void()>> events;

    explicit Timeline(host::FakeClock& clock) : fake(clock) {}
    host::LocalTime now() override { return fake.now(); }
    int64_t steadyMs() override { return fake.steadyMs(); }
    int pollLine(std::span<pollfd> set, int ms) override { return fake.pollLine(set, ms); }
    unsigned waitFds(std::span<const int> fds, int ms) override {
        if (events.empty() || (ms >= 0 && events.begin()->first > fake.steady + ms)) return fake.waitFds(fds, ms);
        const auto next = events.begin();
        fake.waitFds(fds, static_cast<int>(std::max<int64_t>(0, next->first - fake.steady)));
        const auto act = next->second;
        events.erase(next);
        act();
        // Something arrived; which descriptor it came on is not known here.
        unsigned ready = 0;
        for (size_t i = 0; i < fds.size(); ++i)
            if (fds[i] >= 0) ready |= 1u << i;
        return ready;
    }
};

const std::string kGreen = "\x1b[0;1;32m", kYellow = "\x1b[0;1;33m", kWhite = "\x1b[0;1;37m",
                  kCyan = "\x1b[0;1;36m";
const std::string kPageOpening = "\r\n" + kGreen + "\r\n\r\nPage Ends In 30 Seconds.  [CTRL K] To Abort\r\n" +
                                 kYellow + "Paging Sysop .";

std::string dots(int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += ".\a";
    return s;
}

class PageChat : public DoorTest {
protected:
    Timeline timeline{clock};

    void SetUp() override {
        DoorTest::SetUp();
        host::machine.clock = &timeline;
        connectCaller();
        caller.ansiMode = 1;
        caller.sysopName = "THE SYSOP";
        caller.pageLength = 24;
    }
    void at(int64_t ms, std::function<void()> act) { timeline.events.emplace(ms, std::move(act)); }
    void callerTypesAt(int64_t ms, std::string bytes) {
        at(ms, [this, bytes] { line.feed(bytes); });
    }
    void sysopTypesAt(int64_t ms, std::initializer_list<uint16_t> words) {
        std::vector<uint16_t> w(words);
        at(ms, [this, w] {
            for (uint16_t k : w) typeKey(k);
        });
    }
    int64_t now() { return clock.steady; }
};

// Types a key for the prompt after the page, once the prompt is on the screen.
struct AnswersThePrompt final : host::SysopConsole {
    void pump() override {
        if (!typed && seesPrompt()) {
            keys.push(bioskey::space);
            typed = true;
        }
    }
    bool seesPrompt() const {
        for (int r = 0; r < 23; ++r)
            if (localScreen().rowText(r).find("Press [Any Key]") != std::string::npos) return true;
        return false;
    }
    bool typed = false;
};

}  // namespace

TEST_F(PageChat, APageNobodyAnswersRunsThirtyPassesAsleepThenSaysSo) {
    const struct { int16_t pageBell, expert; int64_t ms; } cases[] = {
        {0, 0, 30000}, {0, 1, 30000}, {1, 0, 15 * 1000 + 15 * 1648}, {1, 1, 15 * 1000 + 15 * 1648},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "pageBell " << c.pageBell << ", expert " << c.expert);
        screen().reset();
        line.sent.clear();
        port.out.clear();
        caller.pageBell = c.pageBell;
        caller.expertMode = c.expert;
        AnswersThePrompt sysop;
        host::machine.console = &sysop;
        const int64_t start = now();
        const int waits = clock.waits;
        callerTypesAt(start + 1500, "hurry up");  // typing does not hurry the page
        SYSPAGE();
        EXPECT_EQ(now() - start, c.ms);
        EXPECT_LE(clock.waits - waits, 40) << "the passes sleep; they do not poll";
        EXPECT_EQ(screen().bells, c.pageBell == 1 ? 15u : 0u) << "one bell for each tone";
        std::string expect = kPageOpening + dots(30) + "\r\n\r\n" + kGreen + "THE SYSOP is not in at the moment.\r\n" +
                             kYellow + "\r\n";
        if (c.expert == 0)
            expect += "\x1b[1;33;40mPress [\x1b[31mAny Key\x1b[33m] To Continue\x1b[0m \x1b[28D\x1b[K" + kYellow;
        EXPECT_EQ(received(), expect);
        EXPECT_EQ(sysop.typed, c.expert == 0);
        // The sysop's notice and his dots are on the local screen only.
        EXPECT_NE(screenText().find("THE SYSOP, Press [Ctrl F10] To Answer Page"), std::string::npos) << screenText();
        EXPECT_NE(screenText().find("Paging Sysop ." + std::string(30, '.')), std::string::npos);
        host::machine.console = &console;
    }
}

TEST_F(PageChat, CtrlKFromEitherSideEndsThePageAtOnce) {
    const struct { const char* who; int64_t at; int passes; } cases[] = {
        {"caller", 0, 0}, {"sysop", 0, 0}, {"caller", 2500, 3}, {"sysop", 2500, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.who << " at " << c.at);
        line.sent.clear();
        port.out.clear();
        const int64_t start = now();
        const bool byCaller = std::string(c.who) == "caller";
        if (c.at == 0) {  // waiting before the page starts
            if (byCaller) line.feed("\x0b"); else typeKey(charKey('\x0b'));
        } else if (byCaller) {
            callerTypesAt(start + c.at, "\x0b");
        } else {
            sysopTypesAt(start + c.at, {charKey('\x0b')});
        }
        SYSPAGE();
        EXPECT_EQ(now() - start, c.at) << "the pass's sleep ends when the key comes";
        EXPECT_EQ(received(), kPageOpening + dots(c.passes) + "\r\n\r\n");
    }
}

// The sysop's notice program that cannot be started does not stop the page; the log says why.
TEST_F(PageChat, ANoticeProgramThatCannotStartIsLoggedAndThePageGoesOn) {
    setenv(host::kPageNotifyVariable, "/nonexistent/notify-me", 1);
    line.feed("\x0b");
    SYSPAGE();
    unsetenv(host::kPageNotifyVariable);
    EXPECT_EQ(received(), kPageOpening + "\r\n\r\n");
    ASSERT_EQ(errorLog.lines.size(), 1u);
    EXPECT_NE(errorLog.lines[0].find("MOSSCARD_PAGE_NOTIFY could not be started: No such file or directory"),
              std::string::npos) << errorLog.lines[0];
}

TEST_F(PageChat, EachPassTakesOneKeyAndOnlyAnAbortOrAnAnswerEndsItsPause) {
    struct Case {
        const char* name;
        std::function<void(int64_t)> type;  // given the page's start
        int64_t ms;   // how long the page takes
        int passes;   // the dots the caller sees
    };
    const Case cases[] = {
        {"the caller's type-ahead is taken a byte a pass, then Ctrl-K",
         [this](int64_t s) { callerTypesAt(s + 2500, "abc\x0b"); }, 5000, 6},
        {"ten sysop keys at once do not shorten the page",
         [this](int64_t s) {
             sysopTypesAt(s + 1500, {charKey('a'), charKey('b'), charKey('c'), charKey('d'), charKey('e'),
                                       charKey('f'), charKey('g'), charKey('h'), charKey('i'), charKey('j')});
         },
         30000, 30},
        {"nor do ten sysop keys a second apart",
         [this](int64_t s) {
             for (int i = 0; i < 10; ++i) sysopTypesAt(s + 1500 + 1000 * i, {charKey('x')});
         },
         30000, 30},
        {"the sysop's key then his Ctrl-K: the key takes its own pass",
         [this](int64_t s) { sysopTypesAt(s + 2500, {charKey('x'), charKey('\x0b')}); }, 3000, 4},
        {"the caller's bytes go before the sysop's Ctrl-K",
         [this](int64_t s) {
             at(s + 2500, [this] {
                 line.feed("ab");
                 typeKey(charKey('\x0b'));
             });
         },
         4000, 5},
    };
    caller.expertMode = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        line.sent.clear();
        port.out.clear();
        const int64_t start = now();
        c.type(start);
        SYSPAGE();
        EXPECT_EQ(now() - start, c.ms);
        std::string expect = kPageOpening + dots(c.passes) + "\r\n\r\n";
        if (c.passes == 30) expect += kGreen + "THE SYSOP is not in at the moment.\r\n" + kYellow + "\r\n";
        EXPECT_EQ(received(), expect);
        EXPECT_TRUE(console.keys.empty()) << "every key was taken by a pass";
        EXPECT_EQ(COMEMPTY(), 1);
        timeline.events.clear();
    }
}

TEST_F(PageChat, TheSysopAnswersWithCtrlF10AndEitherSideEndsTheChat) {
    struct Case {
        const char* name;
        bool fromF10;    // the sysop starts the chat with F10 at a key wait instead
        bool callerEnds;
        char endKey;
    };
    const Case cases[] = {
        {"sysop's Esc", false, false, 27},  {"caller's Esc", false, true, 27},
        {"sysop's Ctrl-X", false, false, 24}, {"caller's Ctrl-X", false, true, 24},
        {"F10 at a key wait, caller's Esc", true, true, 27},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        line.sent.clear();
        port.out.clear();
        kit.timeAdjust = 0;
        const int64_t start = now();
        sysopTypesAt(start + 3500, {c.fromF10 ? bioskey::f10 : bioskey::ctrlF10});
        sysopTypesAt(start + 5000, {charKey('H'), charKey('i')});
        callerTypesAt(start + 9000, "hello");
        if (c.callerEnds) {
            callerTypesAt(start + 40000, std::string(1, c.endKey));
        } else {
            sysopTypesAt(start + 40000, {c.endKey == 27 ? bioskey::esc : charKey('\x18')});
        }
        // Every burst from one side starts with its colour, the one that ends the chat too.
        const std::string chat = "\r\n" + kCyan + "\r\n\r\nHi, This is THE SYSOP\r\n\r\n\a" + kGreen + "Hi" +
                                 kWhite + "hello" + (c.callerEnds ? kWhite : kGreen) + kYellow;
        if (c.fromF10) {
            ANYKEY();  // a key wait anywhere
            const std::string prompt = "\x1b[1;33;40mPress [\x1b[31mAny Key\x1b[33m] To Continue\x1b[0m ";
            EXPECT_EQ(received(), prompt + chat.substr(2) + "\x1b[28D\x1b[K" + kYellow) << "F10 gives Enter";
        } else {
            SYSPAGE();
            EXPECT_EQ(received(), kPageOpening + dots(4) + "\r\n" + chat.substr(2) + "\r\n\r\n");
        }
        EXPECT_EQ(now() - start, 40000) << "the pass that takes the last key ends the chat";
        EXPECT_EQ(kit.timeAdjust, 1) << "36.5 s of chat give a minute back";
        EXPECT_EQ(kit.chatActive, 0);
        EXPECT_NE(screenText().find("Hihello"), std::string::npos) << screenText();
        EXPECT_TRUE(console.keys.empty());
        EXPECT_EQ(COMEMPTY(), 1);
    }
}

TEST_F(PageChat, ChatShowsWhatWasTypedAndNothingElse) {
    struct Case {
        const char* name;
        std::string bytes;  // from the caller, in one burst
        std::string shown;  // what reaches the caller's screen back, after the colour
        const char* row;    // the local row the text lands on
    };
    const Case cases[] = {
        {"a NUL", std::string("a\0b", 3), "ab", "ab"},
        // A terminal's key sequence is its ESC, which is no text, and then text: chat has no keys
        // of its own to decode, and the sequence's last byte is what the pass ends on.
        {"an arrow key", "a\x1b[Ab", "a[Ab", "a[Ab"},
        {"a function key in SS3 form", "a\x1bOPb", "aOPb", "aOPb"},
        {"a key with modifiers", "a\x1b[1;5Cb", "a[1;5Cb", "a[1;5Cb"},
        {"Alt and a key", "\x1bxy", "xy", "xy"},
        {"a line feed from a Unix terminal", "a\nb", "ab", "ab"},
        {"Enter then more, at a page length of 0", "a\rb", "a\r\nb", "b"},
        {"DEL takes back", "ab\x7f" "c", "ab\b \bc", "ac"},
    };
    caller.pageLength = 0;  // every line break is a page boundary
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        screen().reset();
        line.sent.clear();
        port.out.clear();
        callerTypesAt(now() + 1000, c.bytes);
        sysopTypesAt(now() + 2000, {bioskey::esc});
        DOCHAT();
        const std::string got = received();
        const size_t from = got.find(kWhite);
        ASSERT_NE(from, std::string::npos) << got;
        EXPECT_EQ(got.substr(from + kWhite.size()), c.shown + kGreen + kYellow);  // the sysop's Esc
        EXPECT_NE(screenText().find(std::string(c.row) + ' '), std::string::npos) << screenText();
    }
}

TEST_F(PageChat, AChatEndsWhenTheLastKeyOfAPassIsEscOrCtrlX) {
    struct Case {
        const char* name;
        std::string bytes;    // from the caller, in one burst at 1 s
        std::string shown;    // the caller's burst as it comes back
        int64_t endsAt;       // the sysop's Esc at 2 s ends a chat that goes on
    };
    const Case cases[] = {
        {"Ctrl-X and q: q is chat text, not the board's quit", "\x18q", "q", 2000},
        {"Ctrl-X and more text", "\x18xyz", "xyz", 2000},
        {"Esc and more text", "\x1bhello", "hello", 2000},
        {"an arrow key: its last byte is text", "\x1b[A", "[A", 2000},
        {"text then Ctrl-X", "ab\x18", "ab", 1000},
        {"Ctrl-X then Esc", "\x18\x1b", "", 1000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        line.sent.clear();
        port.out.clear();
        const int64_t start = now();
        callerTypesAt(start + 1000, c.bytes);
        sysopTypesAt(start + 2000, {bioskey::esc});
        DOCHAT();
        EXPECT_EQ(now() - start, c.endsAt);
        const std::string got = received();
        const size_t from = got.find(kWhite);
        ASSERT_NE(from, std::string::npos) << got;
        EXPECT_EQ(got.substr(from), kWhite + c.shown + (c.endsAt == 2000 ? kGreen : "") + kYellow);
        EXPECT_EQ(COMEMPTY(), 1) << "every byte of the burst was the chat's";
        timeline.events.clear();
        console.keys.words.clear();
    }
}

TEST_F(PageChat, ALoneEscEndsTheChatInThePassThatTakesItAndWhatFollowsIsTheBoards) {
    struct Case {
        const char* name;
        std::string first, later;  // from the caller at 1 s, and 30 ms later
        std::string shown;
        std::string boardKeys;  // what GETKEY gives afterwards, as the board would read it
    };
    const Case cases[] = {
        {"Esc, then a letter", "\x1b", "q", "", "Q"},
        {"an arrow key cut between two reads", "a\x1b", "[Bb", "a", "[BB"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        line.sent.clear();
        port.out.clear();
        const int64_t start = now();
        callerTypesAt(start + 1000, c.first);
        callerTypesAt(start + 1030, c.later);
        sysopTypesAt(start + 5000, {bioskey::esc});  // for a chat that goes on
        DOCHAT();
        EXPECT_EQ(now() - start, 1000) << "no wait for a sequence to follow the Esc";
        const std::string got = received();
        EXPECT_EQ(got.substr(got.find(kWhite)), kWhite + c.shown + kYellow);
        waitForInput(WaitFor::callerBytes, 1000);  // the board waits, and the rest arrives
        EXPECT_EQ(now() - start, 1030);
        timeline.events.clear();
        std::string board;
        for (int16_t k; (k = GETKEY()) != 0;) board += static_cast<char>(k);
        EXPECT_EQ(board, c.boardKeys);
    }
}

TEST_F(PageChat, KeysWaitingOnBothSidesAreOneGreenBurstTheCallersFirst) {
    // The sysop's side takes keys with GETKEY, which takes what the caller has sent first.
    at(1000, [this] {
        line.feed("abc");
        typeKey(charKey('X'));
    });
    callerTypesAt(2000, "de");  // alone: the caller's own white burst
    sysopTypesAt(3000, {charKey('Y'), bioskey::esc});
    DOCHAT();
    const std::string got = received();
    EXPECT_EQ(got.substr(got.find("SYSOP\r\n\r\n\a") + 10), kGreen + "abcX" + kWhite + "de" + kGreen + "Y" + kYellow);
    EXPECT_NE(screenText().find("abcXdeY "), std::string::npos) << screenText();
}

TEST_F(PageChat, AUtf8CallerChatsInCodePage437Glyphs) {
    port.utf8 = true;
    callerTypesAt(1000, "caf\u00e9 \u20ac!");  // the euro sign has no glyph in code page 437
    sysopTypesAt(2000, {bioskey::esc});
    DOCHAT();
    EXPECT_NE(screenText().find("caf\x82 !"), std::string::npos) << screenText();
    EXPECT_NE(line.sent.find(kWhite + "caf\u00e9 !"), std::string::npos) << line.sent;
}

TEST_F(PageChat, WordWrapAtColumn76) {
    struct Case {
        const char* name;
        std::string typed;
        std::string sent;  // to the caller
        std::vector<std::string> rows;  // the local rows from row 1, right-trimmed
        int16_t column;
    };
    const std::string x72(72, 'x'), x76(76, 'x'), z70(70, 'z'), z69(69, 'z');
    const std::string erase4 = "\b \b\b \b\b \b\b \b";
    const Case cases[] = {
        {"a word moves to the next line", x72 + " hello", x72 + " hel" + erase4 + "\r\nhello", {x72, "hello"}, 6},
        {"a space at column 76 ends the line", x76 + " y", x76 + "\r\ny", {x76, "y"}, 1},
        {"a word still typed after a wrap starts again with the character that overflows",
         x72 + " hello" + z70 + "q", x72 + " hel" + erase4 + "\r\nhello" + z70 + "\b \b\r\nq",
         {x72, "hello" + z69, "q"}, 2},
        {"Enter", "ab\rc", "ab\r\nc", {"ab", "c"}, 1},
        {"backspace", "ab\bc", "ab\b \bc", {"ac"}, 2},
        {"backspace at column 0 does nothing", "\b\x7f" "a", "a", {"a"}, 1},
    };
    kit.chatActive = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        screen().reset();
        line.sent.clear();
        port.out.clear();
        kit.chatColumn = 0;
        kit.chatWordPos = 0;
        kit.chatWord.assign(kChatWordSize, ' ');
        for (char ch : c.typed) CHATCHAR(static_cast<uint8_t>(ch));
        EXPECT_EQ(received(), c.sent);
        for (size_t r = 0; r < c.rows.size(); ++r) {
            std::string shown = row(static_cast<int>(r) + 1);
            shown.erase(shown.find_last_not_of(' ') + 1);
            EXPECT_EQ(shown, c.rows[r]) << "row " << r + 1;
        }
        EXPECT_EQ(kit.chatColumn, c.column);
    }
}

TEST_F(PageChat, ACallerWhoHangsUpEndsTheDoorAtOnce) {
    for (const bool inChat : {false, true}) {
        SCOPED_TRACE(inChat ? "in chat" : "during the page");
        connectCaller();
        line.up = true;
        const int64_t start = now();
        if (inChat) sysopTypesAt(start + 1500, {bioskey::ctrlF10});
        at(start + 5200, [this] { line.up = false; });
        EXPECT_THROW(SYSPAGE(), DoorExit);
        EXPECT_LT(now() - start - 5200, 2000);
        EXPECT_NE(screenText().find("Lost Carrier!"), std::string::npos);
        EXPECT_TRUE(line.closed);
        line.closed = false;
        kit.chatActive = 0;
    }
}

TEST_F(PageChat, ACallerWhoHangsUpWithTypeAheadWaitingEndsTheDoorWithinAPass) {
    // The pass sleeps without watching the line while the caller's next byte waits for it.
    line.up = true;
    callerTypesAt(1500, "abcdefgh");
    at(3200, [this] { line.up = false; });
    EXPECT_THROW(SYSPAGE(), DoorExit);
    EXPECT_LE(now() - 3200, 1000);
    EXPECT_NE(screenText().find("Lost Carrier!"), std::string::npos);
    EXPECT_TRUE(line.closed);
}

TEST_F(PageChat, AnIdleChatWakesOnlyForTheStatusClock) {
    STATUS(0);
    CLOCKTICK();  // the door has polled before: the clock counts from here
    at(130000, [this] { EXPECT_EQ(row(24).substr(74, 5), "10:01") << "rewritten at 1 min 59.5 s"; });
    sysopTypesAt(600000, {bioskey::esc});
    const int waits = clock.waits;
    DOCHAT();
    EXPECT_EQ(clock.waits - waits, 12) << "once a minute for the clock, then the check at 130 s and the Esc";
    EXPECT_EQ(kit.timeAdjust, 10);
}

namespace {
// The same timeline at the board: the caller pages from the game, or the sysop starts a chat.
class ChatAtTheBoard : public BoardTest {
protected:
    Timeline timeline{clock};

    void SetUp() override {
        BoardTest::SetUp();
        host::machine.clock = &timeline;
        connectCaller();
        caller.sysopName = "THE SYSOP";
        caller.expertMode = 1;
        mainState.pageSchedule[clock.now().hour] = "ON";
    }
    void at(int64_t ms, std::function<void()> act) { timeline.events.emplace(ms, std::move(act)); }
    std::string boardRows() {
        std::string rows;
        for (int r = 1; r <= 23; ++r) rows += row(r) + '\n';
        return rows;
    }
};
}  // namespace

TEST_F(ChatAtTheBoard, TheBoardComesBackAfterAPageButNotAfterAChatStartedWithF10) {
    for (const bool paged : {true, false}) {
        SCOPED_TRACE(paged ? "the caller paged and the sysop answered" : "the sysop pressed F10 at the board");
        line.closed = false;
        connectCaller();  // again: the quit at the end closes the line
        const int64_t s = clock.steady;
        StartNewGame();
        const std::string board = boardRows();
        std::string afterChat, afterR;
        if (paged) {
            at(s + 1000, [this] { line.feed("p"); });
            at(s + 3500, [this] { typeKey(bioskey::ctrlF10); });
        } else {
            at(s + 1000, [this] { typeKey(bioskey::f10); });
        }
        at(s + 5000, [this] { line.feed("hello"); });
        if (paged) {
            // Ctrl-X and q in one burst: the q is the chat's, not the board's quit; the sysop ends.
            at(s + 6000, [this] { line.feed("\x18q"); });
            at(s + 7000, [this] { typeKey(bioskey::esc); });
        } else {
            at(s + 6000, [this] { line.feed("\x18"); });  // the caller's Ctrl-X ends the chat
        }
        at(s + 8000, [&] {
            afterChat = boardRows();
            line.feed("r");
        });
        at(s + 9000, [&] {
            afterR = boardRows();
            line.feed("q");
        });
        EXPECT_THROW(BoardKeyLoop(), DoorExit);
        if (paged) {
            EXPECT_EQ(afterChat, board) << "the page ends with the board drawn again";
        } else {
            EXPECT_NE(afterChat.find("hello"), std::string::npos) << "the chat stays until R:\n" << afterChat;
        }
        EXPECT_EQ(afterR, board);
        timeline.events.clear();
    }
}
