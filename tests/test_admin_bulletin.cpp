// mosscard-admin bulletin, visits and init.
#include <sys/stat.h>

#include <cstdlib>

#include "admin_fixture.h"

class AdminBulletin : public AdminTest {
protected:
    // The lines of a bulletin, each checked to end in CR LF.
    std::vector<std::string> lines(const std::string& text) {
        std::vector<std::string> out;
        size_t at = 0;
        for (size_t nl; (nl = text.find('\n', at)) != std::string::npos; at = nl + 1) {
            EXPECT_TRUE(nl > at && text[nl - 1] == '\r') << "a line without CR LF";
            out.push_back(text.substr(at, nl - at - 1));
        }
        EXPECT_EQ(at, text.size()) << "the last line has no line break";
        return out;
    }
    // What a terminal shows of a line: escape sequences removed.
    static std::string visible(const std::string& line) {
        std::string out;
        for (size_t i = 0; i < line.size(); ++i) {
            if (line[i] == '\x1b' && i + 1 < line.size() && line[i + 1] == '[') {
                i += 2;
                while (i < line.size() && !(line[i] >= '@' && line[i] <= '~')) ++i;
                continue;
            }
            out += line[i];
        }
        return out;
    }
};

TEST_F(AdminBulletin, TheTopPlayersByTotalInAsciiOrAnsi) {
    std::string file;
    for (int i = 1; i <= 12; ++i) file += recordBytes(std::string("P") + std::to_string(i), std::string("ALIAS ") + std::to_string(i), "12-0" + std::to_string(i % 9 + 1) + "-2026", i * 10);
    file += recordBytes("EVIL", "\x1b[2J\x1b]0;X\x07\x9A", "12-12-2026", 1000);
    writeFile("player.dat", file);

    // The control bytes in EVIL's alias are a problem of the file: the bulletin is written and says so.
    const std::string warning = "mosscard-admin: player.dat: 1 problem found (mosscard-admin check lists them)\n";
    AdminRun r = run(adminBulletin, {"--ascii", "--top", "3"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, warning);
    const std::vector<std::string> ascii = lines(r.out);
    std::vector<std::string> players;
    for (const std::string& l : ascii) {
        EXPECT_LE(l.size(), 79u) << l;
        for (char c : l) EXPECT_TRUE(c >= 32 && c < 127) << "not plain ASCII: " << l;
        if (l.find("-2026") != std::string::npos && l.find("The top") == std::string::npos) players.push_back(l);
    }
    EXPECT_NE(r.out.find("MOSSCARD SCOREBOARD"), std::string::npos);
    EXPECT_NE(r.out.find("The top 3 on 12-12-2026"), std::string::npos);
    ASSERT_EQ(players.size(), 3u);
    // The hostile alias leads, made harmless; then the best totals.
    EXPECT_EQ(players[0], "         1   ?[2J?]0;X??                             1000   12-12-2026");
    EXPECT_EQ(players[1], "         2   ALIAS 12                                 120   12-04-2026");
    EXPECT_EQ(players[2], "         3   ALIAS 11                                 110   12-03-2026");

    // ANSI (the default): the same rows in colour, box lines in code page 437, and no escape
    // sequence but the colours this program writes.
    r = run(adminBulletin, {"--top", "3"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, warning);
    EXPECT_EQ(r.out.find("\x1b[2J"), std::string::npos);
    EXPECT_EQ(r.out.find("\x1b]"), std::string::npos);
    EXPECT_NE(r.out.find("\xC9\xCD\xCD"), std::string::npos);
    size_t shownPlayers = 0;
    for (const std::string& l : lines(r.out)) {
        const std::string seen = visible(l);
        EXPECT_LE(seen.size(), 79u) << seen;
        for (size_t i = 0; i < l.size(); ++i) {
            if (l[i] == '\x1b') {
                EXPECT_EQ(l.compare(i, 3, "\x1b[0"), 0) << "a foreign escape: " << l;
            }
        }
        shownPlayers += seen.find("-2026") != std::string::npos && seen.find("The top") == std::string::npos;
    }
    EXPECT_EQ(shownPlayers, 3u);
    EXPECT_NE(r.out.find("?[2J?]0;X?\x9A"), std::string::npos) << "code page 437 letters stay in ANSI";

    const struct {
        std::vector<std::string> args;
        const char* says;
    } bad[] = {
        {{"--top", "0"}, "--top needs a number of players from 1 up, not \"0\""},
        {{"--top", "ten"}, "not \"ten\""},
        {{"--top"}, "--top needs a value"},
        {{"--ascii", "--ansi"}, "exclude each other"},
        {{"--html", "--ansi"}, "exclude each other"},
        {{"--xml"}, "unknown option --xml"},
    };
    for (const auto& c : bad) {
        r = run(adminBulletin, c.args);
        EXPECT_EQ(r.status, 2);
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
    }
}

TEST_F(AdminBulletin, WrittenToAFileItReplacesTheOldOneWhole) {
    writeFile("player.dat", recordBytes("ANN", "A", "01-31-2026", 5));
    writeFile("scores.ans", "an old bulletin a node may be showing");
    struct stat before{};
    stat((dir + "/scores.ans").c_str(), &before);
    chmod((dir + "/scores.ans").c_str(), 0640);
    const AdminRun r = run(adminBulletin, {"-o", "scores.ans"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(fileBytes("scores.ans"), run(adminBulletin, {}).out);
    struct stat after{};
    stat((dir + "/scores.ans").c_str(), &after);
    // A new file took the name: a node reading the old one reads it to its end.
    EXPECT_NE(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_mode & 0777, 0640u);
    EXPECT_EQ(files(), (std::vector<std::string>{"player.dat", "scores.ans"}));

    std::remove((dir + "/player.dat").c_str());
    EXPECT_NE(run(adminBulletin, {"--ascii"}).out.find("No one has played yet"), std::string::npos);
    EXPECT_EQ(run(adminBulletin, {"-o", dir + "/no/such/dir/scores.ans"}).status, 3);
}

TEST_F(AdminBulletin, VisitsCountsTodaysLogOnsPerCaller) {
    const struct {
        const char* what;
        std::string log;
        std::string out;
    } cases[] = {
        {"none yet", "", "activity.log: 0 visits today (12-12-2026) by 0 callers\n"},
        {"today",
         "12-12-2026 JOHN DOE Logged On  at 09:00:00\r\n-=-=-=-\r\n12-12-2026 BOB Logged On  at 09:30:01\r\n-=-=-=-\r\n"
         "12-12-2026 JOHN DOE Logged On  at 10:15:00\r\n-=-=-=-\r\n12-12-2026 JOHN DOE THE SECOND Logged On  at 11:00:00\r\n"
         "-=-=-=-\r\n12-12-2026 JOHN DOE Logged On  at 11:30:00",
         "activity.log: 5 visits today (12-12-2026) by 3 callers\n"
         "    1  BOB                             first 09:30:01  last 09:30:01\n"
         "    3  JOHN DOE                        first 09:00:00  last 11:30:00\n"
         "    1  JOHN DOE THE SECOND             first 11:00:00  last 11:00:00\n"},
        {"yesterday's file", "12-11-2026 JOHN DOE Logged On  at 23:59:00\r\n",
         "activity.log: 0 visits today (12-12-2026) by 0 callers\n"},
        {"odd lines", std::string(100000, 'x') + "\r\n12-12-2026 Logged On  at 1\r\nnoise\r\n12-12-2026 ANN Logged On  at 08:00:00\r\n",
         "activity.log: 1 visit today (12-12-2026) by 1 caller\n"
         "    1  ANN                             first 08:00:00  last 08:00:00\n"},
    };
    for (const auto& c : cases) {
        if (!c.log.empty()) writeFile("activity.log", c.log);
        const AdminRun r = run(adminVisits, {});
        EXPECT_EQ(r.status, 0) << c.what << r.err;
        EXPECT_EQ(r.out, c.out) << c.what;
    }
}

TEST_F(AdminBulletin, InitLaysOutADoorDirectoryAndNeverOverwrites) {
    const std::string data = dir + "/share";
    ASSERT_EQ(mkdir(data.c_str(), 0755), 0);
    ASSERT_EQ(mkdir((data + "/samples").c_str(), 0755), 0);
    writeFile("share/mcard.cnf", "shipped configuration");
    writeFile("share/page.ctl", "shipped schedule");
    writeFile("share/samples/DOOR32.SYS", "sample");
    chmod((data + "/mcard.cnf").c_str(), 0444);
    setenv("MOSSCARD_DATADIR", data.c_str(), 1);

    AdminRun r = run(adminInit, {"door"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(fileBytes("door/mcard.cnf"), "shipped configuration");
    EXPECT_EQ(fileBytes("door/samples/DOOR32.SYS"), "sample");
    struct stat st{};
    stat((dir + "/door/mcard.cnf").c_str(), &st);
    EXPECT_TRUE(st.st_mode & S_IWUSR) << "the sysop edits the copy";
    EXPECT_NE(r.out.find("door: 3 files laid out, 0 already there"), std::string::npos) << r.out;

    writeFile("door/mcard.cnf", "the sysop's own");
    writeFile("door/player.dat", "players");
    std::remove((dir + "/door/page.ctl").c_str());
    r = run(adminInit, {"door"});
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.out.find("door: 1 file laid out, 2 already there"), std::string::npos) << r.out;
    EXPECT_EQ(fileBytes("door/mcard.cnf"), "the sysop's own");
    EXPECT_EQ(fileBytes("door/player.dat"), "players");
    EXPECT_EQ(fileBytes("door/page.ctl"), "shipped schedule");

    setenv("MOSSCARD_DATADIR", (dir + "/nothing").c_str(), 1);
    r = run(adminInit, {"door2"});
    EXPECT_EQ(r.status, 3);
    EXPECT_NE(r.err.find("no installed door data in " + dir + "/nothing"), std::string::npos);
    EXPECT_FALSE(fileExists("door2"));
    unsetenv("MOSSCARD_DATADIR");
    EXPECT_EQ(run(adminInit, {}).status, 2);
}

// A samples directory replaced by a link to somewhere else: init writes nothing through it.
TEST_F(AdminBulletin, InitWritesNothingThroughALinkedSubdirectory) {
    const std::string data = dir + "/share";
    ASSERT_EQ(mkdir(data.c_str(), 0755), 0);
    ASSERT_EQ(mkdir((data + "/samples").c_str(), 0755), 0);
    writeFile("share/page.ctl", "shipped schedule");
    writeFile("share/samples/DOOR32.SYS", "sample");
    ASSERT_EQ(mkdir((dir + "/door").c_str(), 0755), 0);
    ASSERT_EQ(mkdir((dir + "/elsewhere").c_str(), 0755), 0);
    ASSERT_EQ(symlink((dir + "/elsewhere").c_str(), (dir + "/door/samples").c_str()), 0);
    setenv("MOSSCARD_DATADIR", data.c_str(), 1);
    const AdminRun r = run(adminInit, {"door"});
    unsetenv("MOSSCARD_DATADIR");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_FALSE(fileExists("elsewhere/DOOR32.SYS"));
    EXPECT_NE(r.out.find("door/samples (a link; nothing laid out through it)"), std::string::npos) << r.out;
    EXPECT_EQ(fileBytes("door/page.ctl"), "shipped schedule");
}

// A suit in an alias is a glyph to the door, but the bulletin goes through the BBS's own display
// code, so it goes as '?' there, as does an 8-bit CSI; the letters of code page 437 stay.
TEST_F(AdminBulletin, AnAnsiBulletinCarriesNoByteBelow32NorAC1Control) {
    writeFile("player.dat", recordBytes("LOVE \x03", "\x03\x9B\x9A" "X", "12-12-2026", 5));
    const AdminRun r = run(adminBulletin, {"--ansi"});
    EXPECT_EQ(r.status, 1) << "the CSI is a problem of the file";
    EXPECT_NE(r.out.find("??\x9AX"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find('\x03'), std::string::npos);
    EXPECT_EQ(r.out.find('\x9B'), std::string::npos);
}
