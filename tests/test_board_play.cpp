#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <vector>

#include "board_autoplayer.h"
#include "board_fixture.h"
#include "script_console.h"
#include "game/commands.h"
#include "game/mosscard.h"

namespace {

class BoardPlay : public BoardTest {
protected:
    ScriptConsole script;

    void SetUp() override {
        BoardTest::SetUp();
        host::machine.console = &script;
    }
    void keys(const std::string& text) { script.text(text); }
    void then(std::function<void()> check) { script.then(std::move(check)); }
    void playScript() { EXPECT_THROW(BoardKeyLoop(), EndOfScript); }

    int16_t cursorSlot() { return SlotAtCursor(game.cursorRow, game.cursorCol); }
    void putCursorOn(int16_t slot) {
        game.cursorRow = SlotCursorRow(slot);
        game.cursorCol = SlotCursorCol(slot);
    }
    std::vector<int16_t> board() { return std::vector<int16_t>(game.slotCard + 1, game.slotCard + 17); }
};

struct Held {
    int16_t rank, suit;
};
constexpr int16_t H = kHearts, D = kDiamonds, C = kClubs, S = kSpades;
enum class Verdict { sorry, fifteen, faces };

}  // namespace

TEST_F(BoardPlay, DiscardTest) {
    struct Case {
        const char* name;
        std::vector<Held> tagged;  // in slots 1, 2, ...
        Verdict verdict;
        int32_t points;
    };
    const std::vector<Case> cases = {
        {"nine and six of clubs", {{9, C}, {6, C}}, Verdict::fifteen, 1},
        {"five to ace of hearts", {{5, H}, {4, H}, {3, H}, {2, H}, {1, H}}, Verdict::fifteen, 10},
        {"seven and eight of spades with its king", {{7, S}, {8, S}, {13, S}}, Verdict::fifteen, 2},
        {"seven of spades, eight of clubs", {{7, S}, {8, C}}, Verdict::sorry, 0},
        {"jack, queen, king of diamonds", {{11, D}, {12, D}, {13, D}}, Verdict::faces, 2},
        {"king of spades among diamonds", {{11, D}, {12, D}, {13, S}}, Verdict::sorry, 0},
        {"jack, queen, king and ace of diamonds", {{11, D}, {12, D}, {13, D}, {1, D}}, Verdict::sorry, 0},
        {"nothing tagged", {}, Verdict::sorry, 0},
        {"all sixteen",
         {{1, H}, {2, H}, {3, H}, {4, H}, {5, H}, {6, H}, {7, H}, {8, H}, {9, H}, {11, H}, {12, H}, {13, H},
          {1, D}, {2, D}, {3, D}, {4, D}},
         Verdict::sorry, 0},
        {"fifteen with three faces of its suit", {{7, S}, {8, S}, {11, S}, {12, S}, {13, S}}, Verdict::fifteen, 10},
        {"six cards", {{1, H}, {2, H}, {3, H}, {4, H}, {5, H}, {11, H}}, Verdict::fifteen, 15},
        {"eight cards, the most that can pass",
         {{1, H}, {2, H}, {3, H}, {4, H}, {5, H}, {11, H}, {12, H}, {13, H}}, Verdict::fifteen, 15},
        {"mixed suits", {{9, C}, {6, H}}, Verdict::sorry, 0},
        {"a face of another suit", {{7, S}, {8, S}, {13, H}}, Verdict::sorry, 0},
        {"fourteen", {{9, C}, {5, C}}, Verdict::sorry, 0},
        {"one card", {{9, C}}, Verdict::sorry, 0},
        {"faces alone but four of them", {{11, C}, {12, C}, {13, C}, {11, C}}, Verdict::sorry, 0},
    };
    const std::vector<int32_t> refill = {card(5, D), card(6, D), card(7, D), card(8, D),
                                         card(9, D), card(2, S), card(3, S), card(4, S)};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        resetGameState();
        screen().reset();
        int16_t s = 1;
        for (const Held& h : c.tagged) {
            game.slotCard[s] = static_cast<int16_t>(card(h.rank, h.suit));
            game.slotValue[s] = h.rank;
            game.slotSuit[s] = h.suit;
            game.slotTagged[s] = 1;
            ++s;
        }
        std::copy(refill.begin(), refill.end(), game.deck + 30);
        game.deckPos = 30;
        const std::vector<int16_t> before = board();
        const int16_t n = static_cast<int16_t>(c.tagged.size());

        DiscardTagged();

        EXPECT_EQ(game.gameScore, c.points);
        if (c.verdict == Verdict::sorry) {
            EXPECT_EQ(column42(6, 15), "SORRY TRY AGAIN");
            EXPECT_EQ(game.tossed, 0);
            EXPECT_EQ(board(), before);
            for (int16_t t = 1; t <= 16; ++t) EXPECT_EQ(game.slotTagged[t], t <= n ? 1 : 0);
            EXPECT_EQ(game.deckPos, 30);
            continue;
        }
        EXPECT_EQ(column42(6, 13), c.verdict == Verdict::fifteen ? "A MATCH OF 15" : std::string(13, ' '));
        EXPECT_EQ(game.tossed, n);
        std::string scoreLine = "Score For This Round -=> " + std::to_string(c.points);
        scoreLine.resize(30, ' ');
        EXPECT_EQ(cells(10, 1, 30), scoreLine);
        EXPECT_EQ(cells(7, 1, 18), "You Have Tossed " + std::to_string(n) + " ");
        for (int16_t t = 1; t <= n; ++t) {
            EXPECT_EQ(game.slotCard[t], refill[t - 1]) << "slot " << t;
            EXPECT_EQ(game.slotTagged[t], 0);
            EXPECT_EQ(cells(SlotTop(t) + 1, SlotLeft(t) + 1, 1), std::string(1, CardFaceChar(refill[t - 1])));
        }
        EXPECT_EQ(game.deckPos, 30 + n);
    }
}

TEST_F(BoardPlay, PointsPerCount) {
    const int32_t points[] = {0, 0, 1, 2, 3, 10, 15, 15, 15};
    for (int16_t n = 0; n <= 8; ++n) EXPECT_EQ(PointsFor(n), points[n]) << n;
    EXPECT_EQ(PointsFor(16), 15);
    game.gameScore = 40;
    ScoreMatch(5);
    EXPECT_EQ(game.gameScore, 50);
    EXPECT_EQ(cells(10, 1, 27), "Score For This Round -=> 50");
}

TEST_F(BoardPlay, CursorMovesOneSlotAndWraps) {
    struct Case {
        int16_t from;
        char key;
        int16_t to;
    };
    const Case cases[] = {
        {1, '2', 5},   {13, '2', 1},  {16, '2', 4},  {1, '8', 13},  {4, '8', 16},  {9, '8', 5},
        {5, '4', 8},   {1, '4', 4},   {14, '4', 13}, {8, '6', 5},   {16, '6', 13}, {6, '6', 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.from) + c.key);
        screen().reset();
        putCursorOn(c.from);
        ActOnBoardKey(c.key);
        EXPECT_EQ(cursorSlot(), c.to);
        EXPECT_EQ(cells(SlotCursorRow(c.to), SlotCursorCol(c.to), 2), "->");
        EXPECT_EQ(attr(SlotCursorRow(c.to), SlotCursorCol(c.to)), 0x9A);
        EXPECT_EQ(cells(SlotCursorRow(c.from), SlotCursorCol(c.from), 2), "  ");
    }
    putCursorOn(1);
    for (int i = 0; i < 4; ++i) ActOnBoardKey('2');
    EXPECT_EQ(cursorSlot(), 1);
}

TEST_F(BoardPlay, TagMarkersSteadyOnTheLeftBlinkingElsewhereAndNotOnEmptySlots) {
    placeCards({card(1, H), card(2, H), card(3, H), card(4, H), card(5, H), card(6, H), card(7, H), card(8, H),
                card(9, H), card(11, H), card(12, H), card(13, H), card(1, S), card(2, S), card(3, S), 0});
    const struct {
        int16_t slot;
        uint8_t attribute;
    } marked[] = {{1, 0x2E}, {2, 0xAE}, {13, 0x2E}, {15, 0xAE}};
    for (const auto& m : marked) {
        putCursorOn(m.slot);
        ToggleTag();
        EXPECT_EQ(game.slotTagged[m.slot], 1);
        EXPECT_EQ(cells(SlotTop(m.slot), SlotCursorCol(m.slot), 2), "->");
        EXPECT_EQ(attr(SlotTop(m.slot), SlotCursorCol(m.slot)), m.attribute) << m.slot;
        EXPECT_EQ(cursorSlot(), m.slot);
    }
    putCursorOn(2);
    ToggleTag();
    EXPECT_EQ(game.slotTagged[2], 0);
    EXPECT_EQ(cells(1, 52, 2), "  ");

    // Slot 16 holds no card: there is nothing to tag, so nothing can be tossed from it.
    putCursorOn(16);
    game.slotValue[16] = 6;
    game.slotSuit[16] = S;
    ToggleTag();
    EXPECT_EQ(game.slotTagged[16], 0);
    EXPECT_EQ(cells(19, 70, 2), "  ");
}

TEST_F(BoardPlay, AnEmptiedSlotNeverCountsAsACard) {
    // Slot 3 was emptied when the deck ran out, keeping the six of spades' value and suit.
    placeCards({card(9, S), 0, 0});
    game.slotValue[3] = 6;
    game.slotSuit[3] = S;
    game.deckPos = 53;
    keys("T66TD");
    then([&] {
        EXPECT_EQ(column42(6, 15), "SORRY TRY AGAIN");
        EXPECT_EQ(game.tossed, 0);
    });
    playScript();
}

TEST_F(BoardPlay, MessageStaysUntilTheNextKeyWhateverItIs) {
    keys("D");
    then([&] { EXPECT_EQ(column42(6, 15), "SORRY TRY AGAIN"); });
    keys("Z");
    then([&] {
        EXPECT_EQ(column42(6, 15), std::string(15, ' '));
        EXPECT_EQ(game.messageShown, 0);
    });
    playScript();
}

TEST_F(BoardPlay, RefillRunsOutAtTheEndOfTheDeck) {
    placeCards({card(9, C), card(6, C), card(4, H)});
    game.slotTagged[1] = game.slotTagged[2] = 1;
    stackDeck(51, {card(5, H), card(10, S)});  // a ten in the last position
    DiscardTagged();
    EXPECT_EQ(game.slotCard[1], card(5, H));
    EXPECT_EQ(game.slotCard[2], 0);
    EXPECT_EQ(game.slotValue[2], 6);  // the last card's value stays behind
    EXPECT_EQ(game.deckPos, 53);
    EXPECT_EQ(slotPicture(2), "\xDA\xC4\xC4\xC4\xC4\xC4\xBF|\xB3\xE8\xE8\xE8\xE8\xE8\xB3|\xB3\x15\x15\x15\x15\x15\xB3|"
                              "\xB3\xE8\xE8\xE8\xE8\xE8\xB3|\xC0\xC4\xC4\xC4\xC4\xC4\xD9");
    EXPECT_EQ(cells(1, 52, 2), "  ");  // its marker is gone

    // Once the deck is exhausted a match leaves only card backs.
    game.slotTagged[1] = game.slotTagged[3] = 1;
    DiscardTagged();  // five and four of hearts: not 15
    EXPECT_EQ(game.tossed, 2);
    placeCards({card(9, H), 0, card(6, H)});
    DiscardTagged();
    EXPECT_EQ(game.tossed, 4);
    EXPECT_EQ(game.slotCard[1], 0);
    EXPECT_EQ(game.slotCard[3], 0);
    EXPECT_EQ(game.deckPos, 53);
}

TEST_F(BoardPlay, CompletionShowsTheBonusAddsItAndDealsAgainWithoutRefill) {
    placeCards({card(9, C), card(6, C), card(1, H), card(2, H)});
    game.slotTagged[1] = game.slotTagged[2] = 1;
    game.tossed = 44;
    game.gameScore = 30;
    stackDeck(40, {card(5, H), card(6, H)});
    keys("D");
    then([&] {  // the bonus window waits for a key
        EXPECT_EQ(game.tossed, 46);
        EXPECT_EQ(game.bonus, 100);
        EXPECT_EQ(recordedTotal(), -1);  // recorded only once the player has seen the window
        EXPECT_EQ(game.gameScore, 31);
        EXPECT_EQ(cells(10, 20, 41), "\xDA" + std::string(39, '\xC4') + "\xBF");
        EXPECT_EQ(cells(11, 25, 31), "Congradulations You Just Scored");
        EXPECT_EQ(cells(12, 30, 21), "A Bonus Of 100 Points");
        EXPECT_EQ(cells(13, 28, 25), "Press Any Key To Continue");
        EXPECT_EQ(attr(13, 28), 0x4F);
        EXPECT_EQ(cells(8, 1, 2), "0 ");
        EXPECT_EQ(game.slotCard[1], card(9, C));  // not refilled
        EXPECT_EQ(game.deckPos, 40);
    });
    script.steps.emplace_back(static_cast<uint16_t>(bioskey::home));  // a status key is no answer
    then([&] { EXPECT_EQ(game.tossed, 46); });
    keys(" ");
    then([&] {
        EXPECT_EQ(recordedTotal(), 131);
        EXPECT_EQ(game.gameScore, 0);
        EXPECT_EQ(game.bonus, 0);
        EXPECT_EQ(game.tossed, 0);
        EXPECT_LE(game.deckPos, 21);
        for (int16_t s = 1; s <= 16; ++s) EXPECT_NE(game.slotCard[s], 0);
        EXPECT_EQ(cells(8, 1, 23), "46 Card(s) Left To Toss");
        EXPECT_EQ(cursorSlot(), 1);
    });
    playScript();
}

TEST_F(BoardPlay, NewGameRecordsTheScoreSoFar) {
    StartNewGame();
    game.gameScore = 17;
    const std::vector<int16_t> first = board();
    keys("N");
    then([&] {
        EXPECT_EQ(recordedTotal(), 17);
        EXPECT_EQ(game.gameScore, 0);
        EXPECT_NE(board(), first);
    });
    playScript();
}

TEST_F(BoardPlay, CommandsComeBackToTheSameBoardWithTheCursorOnSlotOne) {
    for (const char* name : {"graphic.ndx", "graphic.dat"})  // the shipped help screen
        std::filesystem::copy_file(std::string(MOSSCARD_DATA_DIR) + "/" + name, dir + "/" + name);
    StartNewGame();
    keys("6T2");  // slot 2 tagged (blinking), cursor on slot 6
    std::vector<int16_t> dealt;
    auto sameBoard = [&](const char* after) {
        return [&, after] {
            SCOPED_TRACE(after);
            EXPECT_EQ(board(), dealt);
            EXPECT_EQ(game.slotTagged[2], 1);
            EXPECT_EQ(attr(1, 52), 0x2E);  // steady after a redraw
            EXPECT_EQ(cursorSlot(), 1);
            EXPECT_EQ(cells(3, 43, 2), "->");
            EXPECT_EQ(cells(4, 1, 10), "T)ag Cards");
        };
    };
    then([&] { dealt = board(); });
    keys("R");
    then(sameBoard("R"));
    keys("S");
    then([&] { EXPECT_NE(row(2).find("MOSSCARD SCOREBOARD"), std::string::npos); });
    keys(" ");
    then(sameBoard("S"));
    keys("H");
    then([&] { EXPECT_NE(screenText().find("How To Play"), std::string::npos) << screenText(); });
    keys(" ");
    then(sameBoard("H"));
    keys("P");
    then([&] {
        EXPECT_EQ(cells(5, 2, 6), "Sorry ");  // no paging schedule: never available
        EXPECT_EQ(cells(4, 1, 80), "\xDA" + std::string(78, '\xC4') + "\xBF");
    });
    keys(" ");
    then(sameBoard("P"));
    then([&] {
        for (std::string& entry : mainState.pageSchedule) entry = "on";
    });
    keys("P\x0b");  // paging allowed now: the page runs until the sysop's Ctrl-K
    then(sameBoard("P, paging"));
    playScript();
}

TEST_F(BoardPlay, PageFollowsTheHourlyScheduleOfPageCtlAndNamesTheSysopInCapitals) {
    // page.ctl as the sysop wrote it: `lines` lines of "OFF" with line `line` (1-24, one per hour
    // from midnight) set to `text`; no file at all when `lines` is 0.
    struct Case {
        const char* name;
        int lines, line;
        const char* text;
        int hour;
        bool allowed;
    };
    const Case cases[] = {
        {"on in lower case", 24, 15, "Afternoon on", 14, true},
        {"ON", 24, 15, "ON", 14, true},
        {"ON and trailing spaces", 24, 15, "ON  ", 14, true},
        {"mixed case", 24, 15, "oN", 14, true},
        {"OFF", 24, 15, "Afternoon OFF", 14, false},
        {"empty line", 24, 15, "", 14, false},
        {"ON is not at the end", 24, 15, "ON all evening", 14, false},
        {"on only in the next hour", 24, 16, "ON", 14, false},
        {"on only in the hour before", 24, 14, "ON", 14, false},
        {"midnight is the first line", 24, 1, "ON", 0, true},
        {"the last hour is the last line", 24, 24, "on", 23, true},
        {"missing file", 0, 0, "", 14, false},
        {"10-line file: its last hour", 10, 10, "ON", 9, true},
        {"10-line file: an hour it lacks", 10, 10, "ON", 10, false},
    };
    const std::string yellow = "\x1b[0;1;33m\x1b[41m", white = "\x1b[0;1;37m\x1b[41m";
    const std::string request = "\x1b[5;2H" + yellow + "TESTER" + white + " would like to chat !";
    const std::string sorry = "\x1b[5;2H" + white + "Sorry " + yellow + "THE SYSOP" + white +
                              " Isn't Available For Chatting.";
    host::machine.console = &console;
    caller.sysopName = "The Sysop";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        unlink("page.ctl");
        if (c.lines > 0) {
            std::ofstream file("page.ctl", std::ios::binary);
            for (int n = 1; n <= c.lines; ++n) file << (n == c.line ? c.text : "OFF") << "\r\n";
        }
        playLocal();  // start-up reads the schedule before the caller's line is open
        const uint32_t bells = screen().bells;
        const int64_t waited = clock.waitedMs;
        LoadPageSchedule();
        if (c.lines == 24) {
            EXPECT_EQ(screen().bells, bells) << "a whole schedule needs no word to the sysop";
        } else {
            EXPECT_EQ(screen().bells, bells + 1);
            EXPECT_GE(clock.waitedMs - waited, 2000);
            const std::string notice = c.lines == 0 ? "MOSSCARD could not find this file ! -=> PAGE.CTL <=-"
                                                    : "PAGE.CTL has 10 of 24 lines: no paging in the hours it lacks";
            EXPECT_NE(row(11).find(notice), std::string::npos) << row(11);
        }
        connectCaller();
        clock.t.hour = c.hour;
        clock.t.minute = 5;
        line.sent.clear();
        port.out.clear();
        if (c.allowed) {
            line.feed("\x0b");  // Ctrl-K: the caller gives the page up at once
        } else {
            typeKey(bioskey::space);  // the refusal waits for a key
        }
        PageSysop();
        const std::string bytes = received();
        EXPECT_EQ(bytes.find(request) != std::string::npos, c.allowed);
        EXPECT_EQ(bytes.find(sorry) != std::string::npos, !c.allowed);
        EXPECT_EQ(bytes.find("Paging Sysop .") != std::string::npos, c.allowed);
        EXPECT_NE(bytes.find("\x1b[4;1H\x1b[0;1;31m\x1b[41m\xDA" + std::string(78, '\xC4') +
                             "\x1b[0;30m\x1b[41m\xBF"),
                  std::string::npos);  // the window either way
        EXPECT_EQ(cursorSlot(), 1);    // and the board again
        EXPECT_TRUE(console.keys.empty());
        EXPECT_EQ(COMEMPTY(), 1);
    }
}

TEST_F(BoardPlay, QuitLeavesThroughTheQuitScreen) {
    connectCaller();
    config.bbsName = "MOSS BBS";
    StartNewGame();
    game.gameScore = 25;
    host::machine.console = &console;  // the quit screen polls the keyboard on its way out
    typeKey(charKey('q'));
    EXPECT_THROW(BoardKeyLoop(), DoorExit);
    EXPECT_EQ(cells(12, 27, 27), "Thanks For Playing Mosscard");
    EXPECT_EQ(cells(11, 15, 51), "\xDA" + std::string(49, '\xC4') + "\xBF");
    EXPECT_NE(received().find("Returning to MOSS BBS."), std::string::npos);
    EXPECT_TRUE(line.closed);
    EXPECT_EQ(recordedTotal(), -1);  // a game left by Q is not recorded
}

TEST_F(BoardPlay, TenThousandNewGamesAndRedrawsKeepTheStackFlat) {
    playLocal();
    caller.minutesAllowed = 1440;  // the door waits up to a second of the fake clock for each key
    StartNewGame();
    for (int i = 0; i < 10000; ++i) keys("NR");
    playScript();
    EXPECT_EQ(script.steps.size(), 0u);
    // Every wait for a key happens at the same depth: nothing nests.
    EXPECT_LT(script.highestFrame - script.lowestFrame, 1024u);
}

TEST_F(BoardPlay, GamesPlayedToAStandstillKeepEveryCardAccountedFor) {
    autoplay::PlayerConsole player;
    player.gamesWanted = 300;
    long checks = 0;
    player.atEveryPoll = [&] {
        if (game.tossed >= GameState::kToToss) return;  // the bonus window is up over the old board
        std::set<int16_t> seen;
        int onBoard = 0;
        for (int16_t s = 1; s <= 16; ++s) {
            const int16_t c = game.slotCard[s];
            if (c == 0) {
                ASSERT_EQ(game.slotTagged[s], 0);
                continue;
            }
            ASSERT_NE(CardRank(c), 10);
            ASSERT_TRUE(seen.insert(c).second) << "card " << c << " twice on the board";
            ASSERT_EQ(game.slotValue[s], CardValue(c));
            ASSERT_EQ(game.slotSuit[s], CardSuit(c));
            ++onBoard;
        }
        int inDeck = 0;
        for (int p = game.deckPos; p <= 52; ++p) inDeck += CardRank(game.deck[p]) != 10;
        ASSERT_EQ(game.tossed + onBoard + inDeck, 48);
        ++checks;
    };
    host::machine.console = &player;
    StartNewGame();
    EXPECT_THROW(BoardKeyLoop(), DoorExit);
    EXPECT_EQ(player.gamesPlayed, 300);
    EXPECT_GT(player.discards, 300);
    EXPECT_GT(checks, 1000);
    EXPECT_GT(player.completions, 0);
}
