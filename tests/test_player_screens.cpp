// Start-up with the player file: the new-player dialogue, the record screen and the daily limit.
#include "player_fixture.h"
#include "present/logonlog.h"

namespace {
// These are the exact bytes of the prompt, and the tests match them byte for byte, so a change of
// colour or spacing fails several of them.
const std::string kAnyKeyPrompt = "\x1b[1;33;40mPress [\x1b[31mAny Key\x1b[33m] To Continue\x1b[0m ";
// The alias question drawn at row 8, column 22. Counting how often it appears gives how many times
// the caller was asked.
const std::string kQuestion = "\x1b[8;22H\x1b[0;1;36mDo You Want To Use An Alias?\x1b[0;1;33m (Y/N)";

size_t occurrences(const std::string& text, const std::string& part) {
    size_t n = 0;
    // The search restarts one byte after each hit, so overlapping hits count: "aa" occurs twice in
    // "aaa".
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}
}  // namespace

class PlayerScreens : public PlayerTest {
protected:
    // Every test starts with a connected ANSI caller named TESTER, a 24-line page and three plays
    // a day. FourthVisitRefused relies on that limit of three.
    void SetUp() override {
        PlayerTest::SetUp();
        connectCaller();
        caller.ansiMode = 1;
        caller.pageLength = 24;
        config.bbsName = "TEST BBS";
        config.maxPlays = 3;
        setCaller("TESTER");
    }
    // Runs the start-up step with the caller's keys; true when the caller was sent away.
    bool findOrAdd(const std::string& keys) {
        // line.closed is set when a caller was sent away; reconnecting makes this findOrAdd a
        // fresh call.
        if (line.closed) {  // sent away last time: the next call
            line.closed = false;
            connectCaller();
        }
        line.feed(keys);
        // Both times are reset to now, so each visit starts its own clock instead of inheriting
        // the time used by earlier visits.
        kit.doorStart = kit.lastActivity = steadySeconds();  // each visit is a call of its own
        try {
            FindOrAddPlayer();
            return false;
        } catch (const DoorExit&) {
            return true;
        }
    }
    // Forgets what the caller received so far.
    void forget() {
        // Both the line's and the port's output are cleared, so later checks see only what was
        // sent after this point.
        line.sent.clear();
        port.out.clear();
    }
    void visitedToday(int times) {
        std::string log;
        // Visits are joined by "-=-=-=-\r\n" separators, each a log-on line for TESTER at the fake
        // clock's time. Zero visits writes an empty log.
        for (int i = 0; i < times; ++i) log += (i ? "-=-=-=-\r\n" : "") + logonLine(clock.t, "TESTER") + "\r\n";
        writeFile("activity.log", log);
    }
};

TEST_F(PlayerScreens, NewPlayerDialogue) {
    // "N" declines the alias and the space answers the any-key prompt.
    ASSERT_FALSE(findOrAdd("N "));
    const std::string got = received();
    EXPECT_EQ(got.substr(0, 4), "\x1b[2J") << "the screen is cleared first";
    EXPECT_NE(got.find("\x1b[2;29H\x1b[0;1;37m\x1b[45m\xFE Adding A New Player \xFE"), std::string::npos);
    EXPECT_NE(got.find("\x1b[5;38H\x1b[0;34m\x1b[47mTESTER"), std::string::npos);
    EXPECT_NE(got.find(kQuestion + "\x1b[8;22H" + std::string(40, ' ')), std::string::npos)
        << "the question is wiped once answered";
    EXPECT_EQ(row(4).substr(19, 41), "\xDB" + std::string(39, '\xDF') + "\xDB");
    // The prompt is shown at row 23, column 27. Then ESC[28D moves back over it and ESC[K erases
    // it once a key is pressed.
    const std::string ending = "\x1b[23;27H" + kAnyKeyPrompt + "\x1b[28D\x1b[K\x1b[0;1;33m";
    ASSERT_GT(got.size(), ending.size());
    EXPECT_EQ(got.substr(got.size() - ending.size()), ending);
    EXPECT_EQ(players.playerAlias, "TESTER");
    EXPECT_EQ(players.playerRecNo, 1);
    // A new player is written only by RecordGame, so the file stays empty until the first game.
    EXPECT_EQ(fileBytes("player.dat"), "") << "nothing is written before the first game";
    EXPECT_EQ(fileBytes("activity.log"), "12-12-2026 TESTER Logged On  at 10:00:00\r\n");
}

TEST_F(PlayerScreens, AliasAnswers) {
    // Each case gives the keys typed, the alias that results and how many times the question was
    // shown. Any key but y or Y, Enter included, means no. A blank alias asks again, an alias is
    // upper-cased, and 34 characters are cut to 30.
    const struct { const char* keys; const char* alias; size_t questions; } cases[] = {
        {"N ", "TESTER", 1},
        {"n ", "TESTER", 1},
        {"X ", "TESTER", 1},
        {"\r ", "TESTER", 1},
        {"Yace\r ", "ACE", 1},
        {"yThe Ace Of Spades\r ", "THE ACE OF SPADES", 1},
        {"Y\rYbob\r ", "BOB", 2},
        {"Y   \rN ", "TESTER", 2},
        {"Y\rY\rY0123456789012345678901234567890123\r ", "012345678901234567890123456789", 3},
    };
    // The limit is raised so that nine visits in one day are never refused.
    config.maxPlays = 100;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.keys);
        resetPlayerState();
        forget();
        ASSERT_FALSE(findOrAdd(c.keys));
        EXPECT_EQ(players.playerAlias, c.alias);
        const std::string got = received();
        EXPECT_EQ(occurrences(got, kQuestion), c.questions);
        // OR-ing 0x20 lower-cases a letter, so 'Y' and 'y' both count as asking for an alias.
        const bool askedForAlias = (c.keys[0] | 0x20) == 'y';
        EXPECT_EQ(got.find("\x1b[10;31H\x1b[0;1;33m\x1b[44m\xDD Enter Your Alias \xDE") != std::string::npos, askedForAlias);
        if (askedForAlias) {
            EXPECT_NE(got.find("\x1b[11;26H\x1b[0;1;34m\x1b[47m" + std::string(30, '\xB1') + "\x1b[11;26H\x1b[0;1;33m\x1b[44m"),
                      std::string::npos);
        }
        // An empty input shows each case used exactly its own keys, leaving none for the next
        // case.
        EXPECT_TRUE(line.incoming.empty()) << "every key was taken";
    }
    EXPECT_EQ(fileBytes("player.dat"), "");
}

TEST_F(PlayerScreens, RecordScreenOfAKnownPlayer) {
    // The stored alias has leading and trailing spaces. The screen shows it trimmed, while
    // playerAlias keeps the leading spaces, padded to 30.
    writeFile("player.dat", recordBytes("SOMEONE", "ELSE", "01-01-2026", 1) +
                                recordBytes("TESTER", "  THE ACE  ", "01-02-2026", 1234567));
    ASSERT_FALSE(findOrAdd(" "));
    EXPECT_EQ(players.playerRecNo, 2);
    EXPECT_EQ(players.playerAlias, spaceFilled("  THE ACE", 30));
    const std::string got = received();
    EXPECT_NE(got.find("\x1b[6;29H\x1b[0;1;33m\x1b[44m\xFE Your Record Setting \xFE"), std::string::npos);
    EXPECT_EQ(got.find(kQuestion), std::string::npos);
    const char* lines[] = {
        "\x1b[9;17H\x1b[0;1;37m\x1b[44m   Your Are : \x1b[0;1;33m\x1b[44mTESTER",
        "\x1b[10;17H\x1b[0;1;37m\x1b[44m Alias Name : \x1b[0;1;33m\x1b[44mTHE ACE",
        "\x1b[11;17H\x1b[0;1;37m\x1b[44mLast Played : \x1b[0;1;33m\x1b[44m01-02-2026",
        "\x1b[12;17H\x1b[0;1;37m\x1b[44m      Score : \x1b[0;1;33m\x1b[44m1234567",
    };
    // l + 1 skips the escape byte so the failure message prints readably.
    for (const char* l : lines) EXPECT_NE(got.find(l), std::string::npos) << l + 1;
    EXPECT_EQ(row(9).substr(16, 20), "   Your Are : TESTER");
    EXPECT_EQ(row(12).substr(14, 30), "\xDD       Score : 1234567" + std::string(7, ' '));
    EXPECT_EQ(row(13).substr(14, 3), "\xDB\xDC\xDC");
}

TEST_F(PlayerScreens, DailyLimit) {
    // Each case gives the daily limit, the visits already logged today and whether this visit is
    // refused. It is refused when earlier visits reach the limit: with 3 and 2 the third visit
    // plays, with 3 and 3 it is refused, and a limit of 0 refuses at once.
    const struct { int16_t maxPlays; int earlierVisits; bool refused; } cases[] = {
        {3, 0, false}, {3, 2, false}, {3, 3, true}, {3, 7, true}, {0, 0, true}, {1, 0, false}, {1, 1, true},
    };
    writeFile("player.dat", recordBytes("TESTER", "ACE", "01-02-2026", 10));
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "maxPlays " << c.maxPlays << ", visits before " << c.earlierVisits);
        // The log is rewritten for each case, so visits from earlier cases do not pile up.
        visitedToday(c.earlierVisits);
        config.maxPlays = c.maxPlays;
        forget();
        EXPECT_EQ(findOrAdd(" "), c.refused);
        const std::string got = received();
        EXPECT_EQ(got.find("Sorry You Have Played The") != std::string::npos, c.refused);
        if (c.refused) {
            EXPECT_NE(got.find("\x1b[16;28H\x1b[0;1;37mSorry You Have Played The"), std::string::npos);
            EXPECT_NE(got.find("\x1b[17;25H\x1b[0;1;37mMaximum Number Of Games Allowed"), std::string::npos);
            EXPECT_NE(got.find("\x1b[18;36H\x1b[0;1;37mFor Today."), std::string::npos);
            EXPECT_NE(got.find("\x1b[19;19H\x1b[0;1;32mThanks For Playing, And Call Back tomorrow.\x1b[22;27H" +
                               kAnyKeyPrompt),
                      std::string::npos);
            EXPECT_NE(got.find("Returning to TEST BBS."), std::string::npos);
            EXPECT_TRUE(line.closed);
        } else {
            EXPECT_NE(got.find("\x1b[23;27H" + kAnyKeyPrompt), std::string::npos);
        }
        const std::string log = fileBytes("activity.log");
        // The count is earlier visits plus one in every case, so a refused visit is logged as
        // well.
        EXPECT_EQ(occurrences(log, " TESTER Logged On  at "), static_cast<size_t>(c.earlierVisits + 1))
            << "refused visits are logged too";
    }
}

TEST_F(PlayerScreens, FourthVisitRefusedAndTheNextDayStartsAgain) {
    for (int visit = 1; visit <= 3; ++visit) EXPECT_FALSE(findOrAdd("N ")) << visit;
    EXPECT_TRUE(findOrAdd("N "));
    // 86,400,000 ms is one day, so the date becomes 12-13-2026. The log then holds only that day's
    // single line, 42 bytes with its CR LF.
    clock.advanceMs(86'400'000);
    EXPECT_FALSE(findOrAdd("N "));
    const std::string log = fileBytes("activity.log");
    EXPECT_EQ(log.substr(0, 32), "12-13-2026 TESTER Logged On  at ");
    EXPECT_EQ(log.size(), 42u) << "one line: the new day's first visit";
}

// TESTER TWO uses up his two visits, yet TESTER still gets his own two. Visits are counted by the
// whole name, not by a name that contains it.
TEST_F(PlayerScreens, OthersWhoseNamesContainTheCallersDoNotUseUpHisVisits) {
    config.maxPlays = 2;
    setCaller("TESTER TWO");
    for (int visit = 1; visit <= 2; ++visit) EXPECT_FALSE(findOrAdd("N ")) << visit;
    setCaller("TESTER");
    EXPECT_FALSE(findOrAdd("N "));
    EXPECT_FALSE(findOrAdd("N "));
    EXPECT_TRUE(findOrAdd("N "));
}

// An alias chosen without a game is never stored, so the next visit asks again. The first game
// then writes the new alias with a total of 17.
TEST_F(PlayerScreens, QuittingBeforeAGameLeavesTheFileEmptyAndAsksAgainNextTime) {
    ASSERT_FALSE(findOrAdd("Yace\r "));
    EXPECT_EQ(fileBytes("player.dat"), "");
    resetPlayerState();
    forget();
    ASSERT_FALSE(findOrAdd("Ydeuce\r "));
    EXPECT_EQ(occurrences(received(), kQuestion), 1u);
    EXPECT_EQ(players.playerAlias, "DEUCE");
    RecordGame(17);
    EXPECT_EQ(fileBytes("player.dat"), recordBytes("TESTER", "DEUCE", "12-12-2026", 17));
}

TEST_F(PlayerScreens, SysopStatusKeyIsNoAnswerToTheAliasQuestion) {
    // Keys come from the local console as bioskey codes. The status key pressed first must not be
    // taken as the answer to the question.
    playLocal();
    typeKey(bioskey::home);  // the sysop changes the status lines while the caller thinks
    typeKey(charKey('y'));
    typeText("ace");
    typeKey(bioskey::enter);
    typeKey(bioskey::space);
    FindOrAddPlayer();
    EXPECT_EQ(players.playerAlias, "ACE");
    EXPECT_EQ(row(10).substr(30, 20), "\xDD Enter Your Alias \xDE");
    EXPECT_EQ(row(8).substr(21, 40), std::string(40, ' ')) << "the question is wiped once answered";
}

// A drop file whose name line is empty or blank: no record is added, no visit is logged, and
// the caller is told why before he goes back to the BBS.
TEST_F(PlayerScreens, ABlankNameIsSentBackWithAReason) {
    // Both an empty name and a name of spaces count as blank. Neither adds a record, and
    // activity.log is not even created.
    for (const char* blank : {"", "   "}) {
        SCOPED_TRACE(std::string("\"") + blank + "\"");
        setCaller(blank);
        forget();
        errorLog.lines.clear();
        EXPECT_TRUE(findOrAdd(" "));
        const std::string got = received();
        EXPECT_NE(got.find("\x1b[10;26H\x1b[0;1;37mYour BBS Gave No Name For You."), std::string::npos) << got;
        EXPECT_NE(got.find("A Player Needs A Name To Keep A Score."), std::string::npos);
        EXPECT_NE(got.find("Returning to TEST BBS."), std::string::npos);
        EXPECT_EQ(got.find("Adding A New Player"), std::string::npos);
        ASSERT_EQ(errorLog.lines.size(), 1u);
        EXPECT_NE(errorLog.lines[0].find("the caller has no name"), std::string::npos);
        EXPECT_FALSE(fileExists("activity.log"));
        EXPECT_EQ(fileBytes("player.dat"), "");
    }
}
