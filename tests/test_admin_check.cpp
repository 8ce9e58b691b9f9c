// mosscard-admin check [--repair], and every command on a player file or directory that is
// damaged, odd or out of reach: a message naming the file, an exit status, nothing lost.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <random>

#include "admin_fixture.h"

namespace {
const std::string kEmpty(74, '\0');
}  // namespace

class AdminCheck : public AdminTest {};

TEST_F(AdminCheck, FindsEachKindOfDamage) {
    const struct {
        const char* what;
        std::string file;
        std::vector<std::string> lines;  // what check reports, in order
    } cases[] = {
        {"clean", recordBytes("ANN", "A", "01-31-2026", 5) + recordBytes("BEN", "B", "02-29-2024", 7),
         {"player.dat: 2 records, no problems"}},
        {"no file at all", "", {"player.dat: 0 records, no problems"}},
        {"torn", recordBytes("ANN", "A", "01-31-2026", 5) + "ANN",
         {"player.dat: 77 bytes is not a whole number of 74-byte records: the last 3 bytes are a torn record"}},
        {"duplicate", recordBytes("ANN", "A", "01-31-2026", 5) + recordBytes("  ANN", "B", "01-31-2026", 5),
         {"player.dat: record 2: \"ANN\" is also the name of record 1, the only one the door uses"}},
        {"the door's glyphs", recordBytes("LOVE \x03 HEARTS", "\x04\x06\x01 \x9A", "01-31-2026", 5),
         {"player.dat: 1 records, no problems"}},
        {"control bytes",
         recordBytes("AN\x1bN", "A\x07", "01-31-2026", 5) + recordBytes(std::string("BEN\0\0", 5), "B", "01-31-2026", 5),
         {"player.dat: record 1: the name holds control bytes (0x1B at 3)",
          "player.dat: record 1: the alias holds control bytes (0x07 at 2)",
          "player.dat: record 2: the name holds control bytes (0x00 at 4, 0x00 at 5)"}},
        {"dates",
         recordBytes("ANN", "A", "1-31-2026 ", 5) + recordBytes("BEN", "B", "02-29-2026", 5) +
             recordBytes("CY", "C", "13-01-2026", 5) + recordBytes("DI", "D", std::string(10, '\0'), 5),
         {"player.dat: record 1: last played \"1-31-2026 \" is not a date MM-DD-YYYY",
          "player.dat: record 2: last played \"02-29-2026\" is not a date MM-DD-YYYY",
          "player.dat: record 3: last played \"13-01-2026\" is not a date MM-DD-YYYY",
          "player.dat: record 4: last played \"          \" is not a date MM-DD-YYYY"}},
        {"empty and blank", kEmpty + kEmpty + kEmpty + recordBytes("ANN", "A", "01-31-2026", 5) +
                                recordBytes("   ", "B", "01-31-2026", 5) + kEmpty,
         {"player.dat: records 1-3: empty (never written)", "player.dat: record 5: the name is blank",
          "player.dat: record 6: empty (never written)"}},
    };
    for (const auto& c : cases) {
        if (c.file.empty()) {
            std::remove((dir + "/player.dat").c_str());
        } else {
            writeFile("player.dat", c.file);
        }
        const AdminRun r = run(adminCheck, {});
        std::string want;
        for (const std::string& l : c.lines) want += l + "\n";
        if (c.lines.size() > 1 || c.lines[0].find("no problems") == std::string::npos)
            want += "player.dat: " + std::to_string(c.lines.size()) + " problem" + (c.lines.size() == 1 ? "" : "s") +
                    " (check --repair mends what it can)\n";
        EXPECT_EQ(r.out, want) << c.what;
        EXPECT_EQ(r.status, want.find("no problems") == std::string::npos ? 1 : 0) << c.what;
        EXPECT_EQ(fileBytes("player.dat"), c.file) << c.what << ": check alone changed the file";
    }
}

TEST_F(AdminCheck, RepairMendsWhatItCanAfterKeepingACopy) {
    const std::string damaged = recordBytes("ANN", "A", "1/2/2026  ", 5) + kEmpty +
                                recordBytes("BE\x1bN", std::string("B\0", 2), "02-01-2026", 7) +
                                recordBytes("ANN", "A2", "03-04-2026", 2147483645) + recordBytes("   ", "X", "          ", 1) +
                                recordBytes("CY", "C", "SOMEDAY   ", 3) + "TORN";
    writeFile("player.dat", damaged);
    const AdminRun r = run(adminCheck, {"--repair"});
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_NE(r.out.find("player.dat: record 6: last played \"SOMEDAY   \" cannot be read as a date; left as it was\n"),
              std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("player.dat: kept the old file as player.dat.2026-12-12; 8 problems, 1 left as it was\n"),
              std::string::npos)
        << r.out;
    EXPECT_EQ(fileBytes("player.dat.2026-12-12"), damaged);
    // ANN's second record folds into the first: the totals add up (to the 32-bit edge) and the
    // later date stays; the control byte becomes "?" and NUL padding a space.
    EXPECT_EQ(fileBytes("player.dat"), recordBytes("ANN", "A", "03-04-2026", 2147483647) +
                                           recordBytes("BE?N", "B", "02-01-2026", 7) +
                                           recordBytes("CY", "C", "SOMEDAY   ", 3));
    const AdminRun again = run(adminCheck, {});
    EXPECT_EQ(again.out, "player.dat: record 3: last played \"SOMEDAY   \" is not a date MM-DD-YYYY\n"
                         "player.dat: 1 problem (check --repair mends what it can)\n");
}

TEST_F(AdminCheck, ReadingCommandsShowAFileWithProblemsAndSaySo) {
    writeFile("player.dat", recordBytes("ANN", "ANNIE", "01-31-2026", 5) + "TORN");
    for (AdminCommand c : {adminList, adminBulletin}) {
        const AdminRun r = run(c, {});
        EXPECT_EQ(r.status, 1);
        EXPECT_NE(r.out.find("ANNIE"), std::string::npos);
        EXPECT_EQ(r.err, "mosscard-admin: player.dat: 1 problem found (mosscard-admin check lists them)\n");
    }
}

TEST_F(AdminCheck, GarbageAndHugeFilesAreReadWithoutHarm) {
    std::mt19937 rng(14);
    std::string garbage(74 * 50 + 33, '\0');
    for (char& c : garbage) c = static_cast<char>(rng());
    writeFile("player.dat", garbage);
    for (AdminCommand c : {adminList, adminCheck, adminBulletin}) {
        const AdminRun r = run(c, {});
        EXPECT_EQ(r.status, 1);
    }
    EXPECT_EQ(fileBytes("player.dat"), garbage);
    const AdminRun mended = run(adminCheck, {"--repair"});
    EXPECT_EQ(mended.status, 1);
    // What is left is only what cannot be mended: dates nobody can read.
    const AdminRun after = run(adminCheck, {});
    std::string lines = after.out;
    size_t others = 0;
    for (size_t at = 0; (at = lines.find('\n', at)) != std::string::npos; ++at) ++others;
    EXPECT_EQ(after.out.find("control"), std::string::npos);
    EXPECT_EQ(after.out.find("torn"), std::string::npos);
    EXPECT_EQ(after.out.find("also the name"), std::string::npos);
    EXPECT_GT(others, 0u);

    // A million records never written (a sparse file): one finding, no players, quickly.
    const int fd = open((dir + "/player.dat").c_str(), O_RDWR | O_TRUNC);
    ASSERT_EQ(ftruncate(fd, 74L * 1000000), 0);
    close(fd);
    AdminRun r = run(adminCheck, {});
    EXPECT_EQ(r.out, "player.dat: records 1-1000000: empty (never written)\n"
                     "player.dat: 1 problem (check --repair mends what it can)\n");
    r = run(adminList, {"--json"});
    EXPECT_EQ(r.out, "[\n]\n");
}

TEST_F(AdminCheck, FilesAndDirectoriesOutOfReachEndWithTheirNameAndLoseNothing) {
    // No such directory.
    AdminContext ctx;
    ctx.doorDir = dir + "/missing";
    ctx.clock = &clock;
    ctx.err = std::tmpfile();
    EXPECT_EQ(adminList(ctx, {}), 3);
    std::rewind(ctx.err);
    char said[200] = {};
    EXPECT_STREQ(std::fgets(said, sizeof said, ctx.err), ("mosscard-admin: " + dir + "/missing: No such file or directory\n").c_str());
    std::fclose(ctx.err);

    // player.dat that is no regular file: a FIFO must not hold the program up, a directory is named.
    ASSERT_EQ(mkfifo((dir + "/player.dat").c_str(), 0600), 0);
    for (AdminCommand c : {adminList, adminCheck, adminDelete}) {
        const AdminRun r = run(c, c == adminDelete ? std::vector<std::string>{"ANN"} : std::vector<std::string>{});
        EXPECT_EQ(r.status, 3);
        EXPECT_EQ(r.err, "mosscard-admin: player.dat: not a regular file\n");
    }
    std::remove((dir + "/player.dat").c_str());
    ASSERT_EQ(mkdir((dir + "/player.dat").c_str(), 0700), 0);
    EXPECT_EQ(run(adminCheck, {}).status, 3);
    rmdir((dir + "/player.dat").c_str());
}

TEST_F(AdminCheck, ARewriteThatCannotFinishLeavesTheOldFileAndNoLeftovers) {
    std::string players;
    for (int i = 0; i < 20; ++i) players += recordBytes(std::string("PLAYER ") + std::to_string(i), "P", "01-31-2026", i);
    writeFile("player.dat", players);

    // A disk that fills up: no file grows past 1,000 bytes (the file-size limit stands in for a
    // full disk: the write stops part-way, as it does there).
    AdminRun r = runAs(getuid(), 1000, adminReset, {});
    EXPECT_EQ(r.status, 3);
    EXPECT_EQ(r.err, "mosscard-admin: player.dat.2026-12-12: cannot keep a copy: No space left on device; "
                     "player.dat is as it was\n");
    r = runAs(getuid(), 1000, adminDelete, {"PLAYER 3"});
    EXPECT_EQ(r.status, 3);
    EXPECT_EQ(r.err, "mosscard-admin: player.dat: No space left on device; the old file is as it was\n");
    EXPECT_EQ(fileBytes("player.dat"), players);
    EXPECT_EQ(files(), std::vector<std::string>{"player.dat"});

    // A directory the sysop may not write in (as another user: root may write anywhere).
    if (getuid() != 0) GTEST_SKIP() << "needs root to run a command as another user";
    chmod(dir.c_str(), 0555);
    chmod((dir + "/player.dat").c_str(), 0666);
    r = runAs(65534, 0, adminDelete, {"PLAYER 3"});
    EXPECT_EQ(r.status, 3);
    EXPECT_EQ(r.err, "mosscard-admin: player.dat: Permission denied; the old file is as it was\n");
    r = runAs(65534, 0, adminRename, {"PLAYER 3", "PLAYER THREE"});  // a record in place needs no new file
    EXPECT_EQ(r.status, 0) << r.err;
    chmod((dir + "/player.dat").c_str(), 0644);
    r = runAs(65534, 0, adminRename, {"PLAYER THREE", "PLAYER 3"});
    EXPECT_EQ(r.status, 3);
    EXPECT_EQ(r.err, "mosscard-admin: player.dat: Permission denied\n");
    chmod(dir.c_str(), 0700);
    players.replace(3 * 74, 30, spaceFilled("PLAYER THREE", 30));
    EXPECT_EQ(fileBytes("player.dat"), players);
    EXPECT_EQ(files(), std::vector<std::string>{"player.dat"});
}

// An older door added a record past a torn one: the fragment and the zeros after it sat in the
// file as a record named by the fragment's bytes. check says what it is, --repair takes it out
// (the dated copy keeps it), and the file is then clean.
TEST_F(AdminCheck, ARecordCutShortInsideTheFileIsReportedAndRepairTakesItOut) {
    const std::string fragment = std::string("GHOST OF A REC\x1b\x01ORD!", 20);
    const std::string file = recordBytes("ANN", "A", "01-31-2026", 5) + fragment + std::string(54, '\0') +
                             recordBytes("BEN", "B", "02-01-2026", 7);
    writeFile("player.dat", file);
    AdminRun r = run(adminCheck, {});
    EXPECT_EQ(r.out, "player.dat: record 2: the first 20 bytes of a record cut short, then zeros: no player "
                     "(\"GHOST OF A REC\xE2\x86\x90\xE2\x98\xBAORD!\")\n"
                     "player.dat: 1 problem (check --repair mends what it can)\n");
    EXPECT_EQ(r.status, 1);
    // Nor is it a player to list, to put in a bulletin or to send to the league.
    const std::string listed = run(adminList, {}).out;
    EXPECT_NE(listed.find("BEN"), std::string::npos) << listed;
    EXPECT_EQ(listed.find("GHOST"), std::string::npos) << listed;
    r = run(adminCheck, {"--repair"});
    EXPECT_EQ(r.out.substr(r.out.find('\n') + 1), "player.dat: kept the old file as player.dat.2026-12-12; 1 problem, 0 left as they were\n");
    EXPECT_EQ(fileBytes("player.dat"), recordBytes("ANN", "A", "01-31-2026", 5) + recordBytes("BEN", "B", "02-01-2026", 7));
    EXPECT_EQ(fileBytes("player.dat.2026-12-12"), file);
    r = run(adminCheck, {});
    EXPECT_EQ(r.status, 0) << r.out;
}

// Whoever may write in the door directory can put a link there in a file's place; the tool,
// perhaps run by root, opens no file a link leads to outside the directory, so it neither shows
// nor copies (dated copies, bulletins) what it should not have read. Links inside it are fine.
TEST_F(AdminCheck, NoFileALinkLeadsToOutsideTheDoorDirectoryIsOpened) {
    ScratchDir outside(false);
    outside.write("secret", recordBytes("ROOT ONLY", "SECRET", "01-01-2026", 1));
    const std::string secret = std::filesystem::canonical(outside.path + "/secret").string();
    for (const char* name : {"player.dat", "activity.log"})
        ASSERT_EQ(symlink((outside.path + "/secret").c_str(), (dir + "/" + name).c_str()), 0);
    const struct {
        AdminCommand command;
        std::vector<std::string> args;
        const char* file;
    } cases[] = {
        {adminList, {}, "player.dat"},      {adminShow, {"ROOT ONLY"}, "player.dat"},
        {adminCheck, {"--repair"}, "player.dat"}, {adminReset, {"--yes"}, "player.dat"},
        {adminBulletin, {"-o", "pub.txt"}, "player.dat"}, {adminVisits, {}, "activity.log"},
    };
    for (const auto& c : cases) {
        const AdminRun r = run(c.command, c.args);
        EXPECT_EQ(r.status, 3) << c.file << r.out;
        EXPECT_EQ(r.err, "mosscard-admin: " + std::string(c.file) + ": a link out of the door directory (to " +
                             secret + "); not opened\n");
        EXPECT_EQ(r.out.find("ROOT ONLY"), std::string::npos) << r.out;
    }
    EXPECT_EQ(files(), (std::vector<std::string>{"activity.log", "player.dat"})) << "no copy, no bulletin";

    // A link inside the directory is the sysop's own arrangement and is followed.
    ASSERT_EQ(mkdir((dir + "/data").c_str(), 0755), 0);
    writeFile("data/players", recordBytes("ANN", "A", "01-31-2026", 5));
    std::remove((dir + "/player.dat").c_str());
    ASSERT_EQ(symlink("data/players", (dir + "/player.dat").c_str()), 0);
    const AdminRun r = run(adminList, {});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("ANN"), std::string::npos);
}
