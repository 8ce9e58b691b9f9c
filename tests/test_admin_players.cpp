// mosscard-admin list, show, rename, delete and reset on small player files.
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "admin_fixture.h"

namespace {
const std::string kEmpty(74, '\0');
}  // namespace

class AdminPlayers : public AdminTest {
protected:
    // Four players; JANE and BOB tie; one name and alias with code page 437 letters.
    std::string fourPlayers() {
        return recordBytes("JOHN DOE", "JD", "12-10-2026", 120) + recordBytes("JANE ROE", "QUEEN", "11-01-2026", 500) +
               recordBytes("BOB", "BOB", "12-12-2026", 500) + recordBytes("J\x94RG", "\x9C", "12-12-2026", -3);
    }
};

TEST_F(AdminPlayers, ListRanksByTotalAndSharesRanksOnTies) {
    writeFile("player.dat", fourPlayers());
    AdminRun r = run(adminList, {});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out,
              "RANK  NAME                            ALIAS                           LAST PLAYED       TOTAL\n"
              "   1  JANE ROE                        QUEEN                           11-01-2026          500\n"
              "   1  BOB                             BOB                             12-12-2026          500\n"
              "   3  JOHN DOE                        JD                              12-10-2026          120\n"
              "   4  JöRG                            £                               12-12-2026           -3\n");

    r = run(adminList, {"--json"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out,
              "[\n"
              "{\"rank\": 1, \"record\": 2, \"name\": \"JANE ROE\", \"alias\": \"QUEEN\", \"lastPlayed\": \"11-01-2026\", "
              "\"total\": 500},\n"
              "{\"rank\": 1, \"record\": 3, \"name\": \"BOB\", \"alias\": \"BOB\", \"lastPlayed\": \"12-12-2026\", "
              "\"total\": 500},\n"
              "{\"rank\": 3, \"record\": 1, \"name\": \"JOHN DOE\", \"alias\": \"JD\", \"lastPlayed\": \"12-10-2026\", "
              "\"total\": 120},\n"
              "{\"rank\": 4, \"record\": 4, \"name\": \"JöRG\", \"alias\": \"£\", \"lastPlayed\": \"12-12-2026\", "
              "\"total\": -3}\n"
              "]\n");

    // A name with a quote and a backslash stays valid JSON; no file at all is no players.
    writeFile("player.dat", recordBytes("SAY \"HI\" \\O/", "X", "12-12-2026", 1));
    EXPECT_NE(run(adminList, {"--json"}).out.find("\"name\": \"SAY \\\"HI\\\" \\\\O/\""), std::string::npos);
    std::remove((dir + "/player.dat").c_str());
    r = run(adminList, {"--json"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "[\n]\n");
    EXPECT_EQ(run(adminList, {"--csv"}).status, 2);
}

TEST_F(AdminPlayers, NamesOnTheCommandLineMatchAsTheDoorMatchesThem) {
    writeFile("player.dat", fourPlayers());
    const struct {
        const char* given;
        int status;
        const char* shows;  // in out (status 0) or err
    } cases[] = {
        {"JOHN DOE", 0, "record      1\nname        JOHN DOE\nalias       JD\nlast played 12-10-2026\ntotal       120\n"
                        "rank        3 of 4\n"},
        {"  JOHN DOE   ", 0, "record      1\n"},           // padding does not count
        {"J\xC3\xB6RG", 0, "record      4\n"},             // typed in UTF-8, stored in code page 437
        {"john doe", 0, "record      1\n"},       // another letter case, as the door finds it
        {"NOBODY", 1, "no player \"NOBODY\""},
        {"A NAME THAT IS LONGER THAN THIRTY", 2, "is 33 characters long; the player file keeps 30"},
        {"BAD\x1b[31m", 2, "control byte 0x1B"},
        {"EURO \xE2\x82\xAC", 2, "holds a character code page 437 has no byte for"},
        {"   ", 2, "cannot be empty"},
    };
    for (const auto& c : cases) {
        const AdminRun r = run(adminShow, {c.given});
        EXPECT_EQ(r.status, c.status) << c.given << "\n" << r.err;
        EXPECT_NE((c.status == 0 ? r.out : r.err).find(c.shows), std::string::npos) << c.given << "\n" << r.out << r.err;
    }
    EXPECT_EQ(run(adminShow, {}).status, 2);
}

TEST_F(AdminPlayers, RenameChangesOnlyTheNameOfOneRecordInPlace) {
    const std::string before = fourPlayers();
    writeFile("player.dat", before);
    AdminRun r = run(adminRename, {"JANE ROE", "Jane Roe"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "record 2: \"JANE ROE\" is now \"Jane Roe\"\n");
    std::string want = before;
    want.replace(74, 74, recordBytes("Jane Roe", "QUEEN", "11-01-2026", 500));
    EXPECT_EQ(fileBytes("player.dat"), want);

    // Refusals leave the file as it was.
    const struct {
        std::vector<std::string> args;
        int status;
        const char* says;
    } refused[] = {
        {{"BOB", "JOHN DOE"}, 1, "\"JOHN DOE\" is already the name of record 1"},
        {{"NOBODY", "SOMEBODY"}, 1, "no player \"NOBODY\""},
        {{"BOB", "THIS NEW NAME IS FAR TOO LONG FOR IT"}, 2, "keeps 30"},
        {{"BOB"}, 2, "usage: rename OLD NEW"},
    };
    for (const auto& c : refused) {
        r = run(adminRename, c.args);
        EXPECT_EQ(r.status, c.status) << c.args[0];
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
        EXPECT_EQ(fileBytes("player.dat"), want);
    }
}

TEST_F(AdminPlayers, DeleteTakesOutTheRecordAndKeepsTheRestInOrder) {
    const std::string torn = "TORN";
    writeFile("player.dat", fourPlayers() + torn);
    AdminRun r = run(adminDelete, {"JANE ROE"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "deleted record 2: \"JANE ROE\" (alias \"QUEEN\", total 500), last played 11-01-2026\n");
    std::string want = fourPlayers();
    want.erase(74, 74);
    EXPECT_EQ(fileBytes("player.dat"), want + torn);  // a torn tail is check --repair's to mend
    EXPECT_EQ(files(), std::vector<std::string>{"player.dat"});  // no temporary file left

    r = run(adminDelete, {"JANE ROE"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(fileBytes("player.dat"), want + torn);
    std::remove((dir + "/player.dat").c_str());
    EXPECT_EQ(run(adminDelete, {"BOB"}).status, 1);
    EXPECT_FALSE(fileExists("player.dat"));  // the tools never create one
}

TEST_F(AdminPlayers, ResetKeepsADatedCopyFirst) {
    const std::string before = fourPlayers();
    writeFile("player.dat", before);
    AdminRun r = run(adminReset, {});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(fileBytes("player.dat.2026-12-12"), before);
    std::string want = before;
    for (size_t at = 70; at < want.size(); at += 74) want.replace(at, 4, std::string(4, '\0'));
    EXPECT_EQ(fileBytes("player.dat"), want);

    r = run(adminReset, {"--empty"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(fileBytes("player.dat.2026-12-12.2"), want);
    EXPECT_EQ(fileBytes("player.dat"), "");
    EXPECT_EQ(files(), (std::vector<std::string>{"player.dat", "player.dat.2026-12-12", "player.dat.2026-12-12.2"}));
    EXPECT_EQ(run(adminReset, {"--all"}).status, 2);
}

// At a terminal reset asks first; anything but yes leaves every file as it was. --yes (cron)
// and no terminal at all go ahead without asking.
TEST_F(AdminPlayers, ResetAsksAtATerminalUnlessToldYes) {
    const std::string before = fourPlayers();
    writeFile("player.dat", before);
    for (const char* typed : {"n\n", "\n", "", "yess\n"}) {
        AdminRun r = runAtTerminal(adminReset, {}, typed);
        EXPECT_EQ(r.status, 1) << typed;
        EXPECT_NE(r.out.find("player.dat: 4 players; set every total to 0 (a dated copy is kept)? [y/N] "),
                  std::string::npos) << r.out;
        EXPECT_EQ(fileBytes("player.dat"), before);
        EXPECT_EQ(files(), std::vector<std::string>{"player.dat"});
    }
    AdminRun r = runAtTerminal(adminReset, {"--empty"}, "y\n");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("remove them all"), std::string::npos) << r.out;
    EXPECT_EQ(fileBytes("player.dat"), "");

    writeFile("player.dat", before);
    r = runAtTerminal(adminReset, {"--yes", "--empty"}, "");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out.find("[y/N]"), std::string::npos) << r.out;
    EXPECT_EQ(fileBytes("player.dat"), "");
    EXPECT_EQ(run(adminReset, {"--yes", "--all"}).status, 2);
}

// A reset killed (SIGKILL) as soon as its copy starts to appear leaves no copy under the dated
// name, only its temporary file; the next run that changes the file removes that, and only
// files of that exact form and of its own user.
TEST_F(AdminPlayers, AResetKilledOnTheWayLeavesNoHalfCopyAndTheNextRunTidiesUp) {
    std::string big;
    for (int i = 0; i < 100000; ++i) big += recordBytes("PLAYER " + std::to_string(i), "P", "12-12-2026", i);
    writeFile("player.dat", big);
    const pid_t pid = fork();
    if (pid == 0) {
        run(adminReset, {"--yes"});
        _exit(0);
    }
    // Killed while the dated copy is being written: its temporary is there, the copy not yet (the
    // moment between the copy taking its name and the new file's temporary is no such moment).
    auto copying = [](const std::vector<std::string>& names) {
        return names.size() == 2 && names[1].rfind("player.dat.new-", 0) == 0;
    };
    std::vector<std::string> left;
    for (int polls = 0; polls < 200000 && !copying(left); ++polls) left = files();
    kill(pid, SIGKILL);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the reset was not cut short";
    EXPECT_EQ(fileBytes("player.dat"), big);
    left = files();
    ASSERT_EQ(left.size(), 2u) << left.back();
    EXPECT_EQ(left[0], "player.dat");
    EXPECT_EQ(left[1].rfind("player.dat.new-", 0), 0u) << left[1];
    EXPECT_EQ(left[1].size(), std::string("player.dat.new-").size() + 6);

    writeFile("player.dat.new-notour", "not this user's");
    ASSERT_EQ(chown((dir + "/player.dat.new-notour").c_str(), 4242, 4242), 0);
    writeFile("player.dat.new-longer1", "another name");
    AdminRun r = run(adminReset, {"--yes"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("removed " + left[1] + ", left by a run of mosscard-admin that was cut short\n"), std::string::npos)
        << r.out;
    EXPECT_EQ(fileBytes("player.dat.2026-12-12"), big);
    EXPECT_EQ(files(), (std::vector<std::string>{"player.dat", "player.dat.2026-12-12", "player.dat.new-longer1",
                                                 "player.dat.new-notour"}));
}
