// The player file: record layout, look-up, recording games, torn files.
#include <cstdio>
#include <cstring>

#include "player_fixture.h"

namespace {
const std::string kToday = "12-12-2026";  // the fake clock's date
const std::string kZeroRecord(74, '\0');
}  // namespace

class PlayerFileTest : public PlayerTest {};

TEST_F(PlayerFileTest, RecordLayoutRoundTrip) {
    const struct {
        const char* name;
        const char* alias;
        const char* date;
        int32_t total;
        std::string totalBytes;
    } cases[] = {
        {"TESTER", "THE ACE", "01-02-1995", 0, std::string("\0\0\0\0", 4)},
        {"BOB", "BOB", "12-31-2026", 1234567, std::string("\x87\xD6\x12\x00", 4)},
        {"A NAME OF EXACTLY THIRTY CHARS", "AN ALIAS OF EXACTLY THIRTY CHR", "07-04-2001", 2147483647,
         std::string("\xFF\xFF\xFF\x7F", 4)},
        {"NEGATIVE", "", "02-29-2024", -1, std::string("\xFF\xFF\xFF\xFF", 4)},
        {"LOWEST", "X", "10-10-2010", -2147483647 - 1, std::string("\x00\x00\x00\x80", 4)},
    };
    for (const auto& c : cases) {
        const std::string bytes = recordBytes(c.name, c.alias, c.date, c.totalBytes);
        ASSERT_EQ(bytes.size(), 74u);
        PlayerRecord r;
        spaceFilled(c.name, 30).copy(r.name, 30);
        spaceFilled(c.alias, 30).copy(r.alias, 30);
        std::memcpy(r.lastPlayed, c.date, 10);
        r.totalScore = c.total;
        char out[74];
        encodePlayerRecord(r, out);
        EXPECT_EQ(std::string(out, 74), bytes) << c.name;
        const PlayerRecord back = decodePlayerRecord(bytes.data());
        EXPECT_EQ(std::string(back.name, 30), spaceFilled(c.name, 30));
        EXPECT_EQ(std::string(back.alias, 30), spaceFilled(c.alias, 30));
        EXPECT_EQ(std::string(back.lastPlayed, 10), c.date);
        EXPECT_EQ(back.totalScore, c.total) << c.name;
    }
}

TEST_F(PlayerFileTest, RecordsBeyondTheEndReadAsZeroBytes) {
    writeFile("player.dat", recordBytes("ONE", "ONE", kToday, 5));
    PlayerFile pf;
    openPlayerFile(pf);
    EXPECT_EQ(playerRecordCount(pf), 1);
    char two[2 * 74];
    EXPECT_EQ(readPlayerRecords(pf, 1, 2, two), 1);
    EXPECT_EQ(std::string(two + 74, 74), kZeroRecord);
    const PlayerRecord beyond = readPlayerRecord(pf, 7);
    EXPECT_TRUE(isEmptyRecord(beyond));
    EXPECT_EQ(beyond.totalScore, 0);
    closePlayerFile(pf);
}

TEST_F(PlayerFileTest, MissingFileIsCreatedEmptyAndTheCallerIsRecordOne) {
    setCaller("NEWCOMER");
    EXPECT_FALSE(LookUpPlayer());
    EXPECT_EQ(players.playerRecNo, 1);
    EXPECT_TRUE(fileExists("player.dat"));
    EXPECT_EQ(fileBytes("player.dat"), "");
}

TEST_F(PlayerFileTest, LookUpByTrimmedExactName) {
    writeFile("player.dat", recordBytes("ALICE", "AL", "01-01-2026", 10) + recordBytes("  BOB", "BOBBY", "02-02-2026", 20) +
                                recordBytes("tester", "lower", "03-03-2026", 30) +
                                recordBytes("TESTER", "UPPER", "04-04-2026", 40));
    const struct { const char* name; bool found; int32_t recNo; const char* alias; } cases[] = {
        {"ALICE", true, 1, "AL"},    {"BOB", true, 2, "BOBBY"},    {"  BOB  ", true, 2, "BOBBY"},
        {"TESTER", true, 4, "UPPER"}, {"tester", true, 3, "lower"}, {"TEST", false, 5, ""},
        {"ALICE B", false, 5, ""},
    };
    for (const auto& c : cases) {
        resetPlayerState();
        setCaller(c.name);
        EXPECT_EQ(LookUpPlayer(), c.found) << c.name;
        EXPECT_EQ(players.playerRecNo, c.recNo) << c.name;
        if (c.found) {
            EXPECT_EQ(players.playerAlias, spaceFilled(c.alias, 30)) << c.name;
        }
    }
}

TEST_F(PlayerFileTest, DuplicateNamesTheFirstIsUsedAndUpdated) {
    const std::string first = recordBytes("DUPE", "FIRST", "01-01-2026", 100);
    const std::string middle = recordBytes("OTHER", "OTHER", "01-01-2026", 7);
    const std::string second = recordBytes("DUPE", "SECOND", "05-05-2025", 900);
    writeFile("player.dat", first + middle + second);
    setCaller("DUPE");
    ASSERT_TRUE(LookUpPlayer());
    EXPECT_EQ(players.playerRecNo, 1);
    EXPECT_EQ(players.buffer.totalScore, 100);
    RecordGame(25);
    const std::string after = fileBytes("player.dat");
    ASSERT_EQ(after.size(), 3 * 74u);
    EXPECT_EQ(after.substr(0, 74), recordBytes("DUPE", "FIRST", kToday, 125));
    EXPECT_EQ(after.substr(74), middle + second) << "the second record is never touched";
}

TEST_F(PlayerFileTest, NewPlayerIsAppendedOnceThenUpdatedInPlace) {
    writeFile("player.dat", recordBytes("OLD", "OLD", "01-01-2026", 3));
    setCaller("NEWBIE");
    ASSERT_FALSE(LookUpPlayer());
    EXPECT_EQ(players.playerRecNo, 2);
    players.playerAlias = "ACE";
    RecordGame(12);
    EXPECT_EQ(players.playerRecNo, 2);
    clock.advanceMs(86'400'000);  // the second game is recorded the next day
    RecordGame(30);
    EXPECT_EQ(fileBytes("player.dat"),
              recordBytes("OLD", "OLD", "01-01-2026", 3) + recordBytes("NEWBIE", "ACE", "12-13-2026", 42));
}

TEST_F(PlayerFileTest, RecordGameFindsTheCallerAgainAfterOtherNodesWrote) {
    // Two new players look themselves up while the file is empty: both would be record 1.
    setCaller("FIRST");
    ASSERT_FALSE(LookUpPlayer());
    ASSERT_EQ(players.playerRecNo, 1);
    // Meanwhile another node records its own new player.
    writeFile("player.dat", recordBytes("SECOND", "SECOND", kToday, 50));
    players.playerAlias = "FIRST";
    RecordGame(8);
    EXPECT_EQ(players.playerRecNo, 2);
    EXPECT_EQ(fileBytes("player.dat"),
              recordBytes("SECOND", "SECOND", kToday, 50) + recordBytes("FIRST", "FIRST", kToday, 8));
    // And the other node added this very player before our first game: one record, both totals.
    resetPlayerState();
    setCaller("THIRD");
    ASSERT_FALSE(LookUpPlayer());
    writeFile("player.dat", fileBytes("player.dat") + recordBytes("THIRD", "3RD", "01-01-2026", 70));
    players.playerAlias = "3RD";
    RecordGame(5);
    EXPECT_EQ(players.playerRecNo, 3);
    EXPECT_EQ(fileBytes("player.dat").size(), 3 * 74u);
    EXPECT_EQ(fileBytes("player.dat").substr(2 * 74), recordBytes("THIRD", "3RD", kToday, 75));
}

TEST_F(PlayerFileTest, ANodeWaitingOnAFileThatWasReplacedWritesIntoTheNewOne) {
    // The sysop's tool renames a whole new file over player.dat while a node, already holding
    // the old one open, waits for the lock: its record must land in the file everyone reads.
    writeFile("player.dat", recordBytes("OLD", "OLD", kToday, 1));
    PlayerFile pf;
    openPlayerFile(pf);
    writeFile("player.new", recordBytes("NEW", "NEW", kToday, 2));
    ASSERT_EQ(std::rename((dir + "/player.new").c_str(), (dir + "/player.dat").c_str()), 0);
    lockPlayerFile(pf, true);
    PlayerRecord found;
    EXPECT_EQ(findPlayerRecord(pf, "NEW", found), 1);
    writePlayerRecord(pf, 2, decodePlayerRecord(recordBytes("NODE", "NODE", kToday, 3).data()));
    closePlayerFile(pf);
    EXPECT_EQ(fileBytes("player.dat"),
              recordBytes("NEW", "NEW", kToday, 2) + recordBytes("NODE", "NODE", kToday, 3));
}

TEST_F(PlayerFileTest, TornFileIsReadAndNeverWrittenOffTheRecordGrid) {
    const std::string whole = recordBytes("WHOLE", "WHOLE", "01-01-2026", 9);
    const std::string tornNamed = recordBytes("TORN", "TORN", "01-01-2026", 11).substr(0, 40);
    const std::string tornShort("SHO", 3);
    for (const std::string& torn : {tornNamed, tornShort}) {
        writeFile("player.dat", whole + torn);
        resetPlayerState();
        setCaller("LATECOMER");
        ASSERT_FALSE(LookUpPlayer());
        EXPECT_EQ(players.playerRecNo, 3) << "the torn record counts as one";
        players.playerAlias = "LATE";
        RecordGame(4);
        const std::string after = fileBytes("player.dat");
        ASSERT_EQ(after.size(), 3 * 74u);
        EXPECT_EQ(after.substr(0, 74 + torn.size()), whole + torn) << "the torn bytes are kept";
        EXPECT_EQ(after.substr(74 + torn.size(), 74 - torn.size()), std::string(74 - torn.size(), '\0'));
        EXPECT_EQ(after.substr(2 * 74), recordBytes("LATECOMER", "LATE", kToday, 4));
    }
    // A torn record whose name survived is found and made whole by the next game.
    writeFile("player.dat", whole + tornNamed);
    resetPlayerState();
    setCaller("TORN");
    ASSERT_TRUE(LookUpPlayer());
    EXPECT_EQ(players.playerRecNo, 2);
    RecordGame(1);
    const std::string repaired = fileBytes("player.dat");
    ASSERT_EQ(repaired.size(), 2 * 74u);
    EXPECT_EQ(repaired.substr(74, 40), tornNamed) << "name and alias as far as they survived";
    EXPECT_EQ(repaired.substr(114, 20), std::string(20, '\0'));
    EXPECT_EQ(repaired.substr(134), kToday + std::string("\x01\0\0\0", 4));
}

TEST_F(PlayerFileTest, TotalsStopAtTheEdgeOf32Bits) {
    writeFile("player.dat", recordBytes("RICH", "RICH", "01-01-2026", 2147483600));
    setCaller("RICH");
    ASSERT_TRUE(LookUpPlayer());
    RecordGame(100);
    EXPECT_EQ(fileBytes("player.dat"), recordBytes("RICH", "RICH", kToday, std::string("\xFF\xFF\xFF\x7F", 4)));
}

TEST_F(PlayerFileTest, FileThatCannotBeOpenedGoesToTheErrorTrap) {
    // A directory in the way of the file: the failure carries a number of the error table.
    ASSERT_EQ(mkdir((dir + "/player.dat").c_str(), 0755), 0);
    setCaller("ANYONE");
    try {
        LookUpPlayer();
        FAIL() << "no failure";
    } catch (const DoorFailure& f) {
        EXPECT_EQ(f.number, failure::pathAccess);
    }
    EXPECT_THROW(RecordGame(1), DoorFailure);
}
