// The scoreboard: header, lines in file order, pages of ten, the caller's own line.
#include "game/scoreboard.h"
#include "player_fixture.h"

namespace {
const std::string kAnyKeyPrompt = "\x1b[1;33;40mPress [\x1b[31mAny Key\x1b[33m] To Continue\x1b[0m ";
const std::string kAfterPrompt = "\x1b[28D\x1b[K\x1b[0;1;33m";

std::string playerName(int i) {
    char s[24];
    std::snprintf(s, sizeof s, "PLAYER %02d", i);
    return s;
}

// A line as the caller receives it: white alias and green score, or cyan and magenta for his own.
std::string listLine(const std::string& alias, const std::string& score, bool own = false) {
    std::string a = alias;
    a.resize(30, ' ');
    return std::string(own ? "\x1b[0;1;36m" : "\x1b[0;1;37m") + std::string(20, ' ') + a +
           (own ? "\x1b[0;1;35m" : "\x1b[0;1;32m") + "  " + score + "\r\n";
}

std::string pageTurn() {
    std::string s = "\r\n\r\n" + kAnyKeyPrompt + kAfterPrompt;
    for (int row = 8; row <= 17; ++row) s += "\x1b[" + std::to_string(row) + ";1H" + std::string(70, ' ');
    return s + "\x1b[8;1H";
}
}  // namespace

class Scoreboard : public PlayerTest {
protected:
    void SetUp() override {
        PlayerTest::SetUp();
        connectCaller();
        caller.ansiMode = 1;
        caller.pageLength = 24;
        setCaller("NOBODY HERE");
    }
    void writePlayers(int count) {
        std::string file;
        for (int i = 1; i <= count; ++i) file += recordBytes(playerName(i), "ALIAS " + playerName(i), "01-01-2026", i);
        writeFile("player.dat", file);
    }
    // The list as received: from the first line break after the header to the final prompt.
    std::string list() {
        const std::string got = received();
        const std::string header = "\x1b[0;1;37m\r\n\r\n";
        const size_t from = got.find(header);
        const size_t to = got.rfind("\x1b[23;27H" + kAnyKeyPrompt);
        if (from == std::string::npos || to == std::string::npos) return "(no list)";
        return got.substr(from + header.size(), to - from - header.size());
    }
};

TEST_F(Scoreboard, HeaderBytes) {
    line.feed(" ");
    ShowScoreboard();
    const std::string got = received();
    const std::string start = "\x1b[0;37m\x1b[2J\x1b[0;34m\x1b[47m\x1b[1;28H\xDB" + std::string(23, '\xDF') + "\xDB";
    EXPECT_EQ(got.substr(0, start.size()), start);
    for (const std::string& part : {
             std::string("\x1b[2;31H\x1b[0;1;33m\x1b[47mMOSSCARD SCOREBOARD"),
             "\x1b[5;1H\x1b[0;1;37m" + std::string(20, ' ') + "Player\x1b[0;1;32m" + std::string(27, ' ') + " Score ",
             "\x1b[6;1H\x1b[0;1;33m" + std::string(20, ' ') + std::string(30, '\xDC') + "  " + std::string(10, '\xDC') +
                 "\x1b[0;1;37m\r\n\r\n",
         })
        EXPECT_NE(got.find(part), std::string::npos) << part.substr(1);
    EXPECT_EQ(row(5).substr(20, 40), "Player" + std::string(27, ' ') + " Score ");
}

TEST_F(Scoreboard, PagesOfTen) {
    const struct { int players; bool fileMissing; int pageTurns; int lastPageLines; } cases[] = {
        {0, true, 0, 0}, {0, false, 0, 0}, {1, false, 0, 1}, {10, false, 0, 10},
        {11, false, 1, 1}, {20, false, 1, 10}, {25, false, 2, 5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.players);
        if (c.fileMissing) {
            unlink("player.dat");
        } else {
            writePlayers(c.players);
        }
        line.sent.clear();
        port.out.clear();
        screen().reset();
        line.feed(std::string(c.pageTurns + 1, ' '));
        ShowScoreboard();
        EXPECT_TRUE(line.incoming.empty()) << "a key for every page and one at the end";

        std::string want;
        for (int i = 1; i <= c.players; ++i) {
            if (i > 1 && (i - 1) % 10 == 0) want += pageTurn();
            char score[16];
            std::snprintf(score, sizeof score, "%10d", i);
            want += listLine("ALIAS " + playerName(i), score);
        }
        EXPECT_EQ(list(), want);

        // The last page stands on the local screen from row 8, the rest of the page blank.
        for (int r = 8; r <= 17; ++r) {
            const int i = c.pageTurns * 10 + (r - 7);
            const std::string shown = row(r).substr(20, 42);
            if (r - 7 <= c.lastPageLines) {
                char score[16];
                std::snprintf(score, sizeof score, "%10d", i);
                EXPECT_EQ(shown, spaceFilled("ALIAS " + playerName(i), 30) + "  " + score)
                    << "row " << r;
            } else {
                EXPECT_EQ(shown, std::string(42, ' ')) << "row " << r;
            }
        }
        EXPECT_EQ(screen().row, 22);
    }
    EXPECT_TRUE(fileExists("player.dat"));
}

TEST_F(Scoreboard, OwnLineHighlightedScoresRightAlignedFileOrderGapsSkipped) {
    writeFile("player.dat", recordBytes("ZED", "LAST ONE IN", "01-01-2026", 5) +
                                recordBytes("ALPHA", "FIRST IN NAME", "01-01-2026", 1234567) +
                                std::string(74, '\0') +  // a record never written: skipped
                                recordBytes("  TESTER ", "THE ACE", "12-12-2026", -42) +
                                recordBytes("TESTER TWO", "NOT ME", "12-12-2026", 2147483647));
    setCaller("TESTER");
    line.feed(" ");
    ShowScoreboard();
    EXPECT_EQ(list(), listLine("LAST ONE IN", "         5") + listLine("FIRST IN NAME", "   1234567") +
                          listLine("THE ACE", "       -42", true) + listLine("NOT ME", "2147483647"));
    EXPECT_EQ(screen().cells[9][20].attr, 0x0B) << "own alias bright cyan";
    EXPECT_EQ(screen().cells[9][52].attr, 0x0D) << "own score bright magenta";
    EXPECT_EQ(screen().cells[8][20].attr, 0x0F) << "others' alias bright white";
    EXPECT_EQ(screen().cells[8][52].attr, 0x0A) << "others' score bright green";
}

TEST_F(Scoreboard, NewPlayerWithoutARecordHasNoHighlightedLine) {
    writePlayers(3);
    setCaller("NEWCOMER");
    line.feed(" ");
    ShowScoreboard();
    EXPECT_EQ(list().find("\x1b[0;1;36m"), std::string::npos);
}

TEST_F(Scoreboard, TornFileIsListedWithoutACrash) {
    const std::string torn = recordBytes("HALF", "HALF A RECORD", "01-01-2026", 9).substr(0, 45);
    writeFile("player.dat", recordBytes("WHOLE", "WHOLE", "01-01-2026", 3) + torn);
    line.feed(" ");
    ShowScoreboard();
    const std::string got = list();
    const std::string whole = listLine("WHOLE", "         3");
    EXPECT_EQ(got.substr(0, whole.size()), whole);
    EXPECT_EQ(got.substr(whole.size()), "\x1b[0;1;37m" + std::string(20, ' ') + "HALF A RECORD  " +
                                            std::string(15, '\0') + "\x1b[0;1;32m  " + "         0\r\n");
    EXPECT_EQ(fileBytes("player.dat").size(), 74u + 45u) << "reading changes nothing";
}

TEST_F(Scoreboard, AFragmentWithoutAWholeNameIsNoPlayer) {
    // Blank, NUL or cut short: 10 bytes of a third record, alone or padded by a later record.
    const std::string two = recordBytes("ONE", "FIRST", "01-01-2026", 1) + recordBytes("TWO", "SECOND", "01-01-2026", 2);
    const std::string later = recordBytes("FOUR", "FOURTH", "01-01-2026", 4);
    for (const std::string& fragment : {std::string(10, ' '), std::string("THR"), std::string("THREE\0\0", 7)}) {
        for (const bool padded : {false, true}) {
            SCOPED_TRACE(fragment + (padded ? " padded" : ""));
            writeFile("player.dat", padded ? two + fragment + std::string(74 - fragment.size(), '\0') + later
                                           : two + fragment);
            line.sent.clear();
            port.out.clear();
            line.feed(" ");
            ShowScoreboard();
            EXPECT_EQ(list(), listLine("FIRST", "         1") + listLine("SECOND", "         2") +
                                  (padded ? listLine("FOURTH", "         4") : ""));
        }
    }
}

TEST_F(Scoreboard, TheOwnLineIsTheRecordFoundInAnyLetterCase) {
    writeFile("player.dat", recordBytes("Jane Roe", "JANE", "01-01-2026", 1) + recordBytes("OTHER", "X", "01-01-2026", 2));
    setCaller("JANE ROE");
    ASSERT_TRUE(LookUpPlayer());
    line.feed(" ");
    ShowScoreboard();
    EXPECT_EQ(list(), listLine("JANE", "         1", true) + listLine("X", "         2"));
}
