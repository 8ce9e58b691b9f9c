// The player file: record layout, look-up, recording games, torn files, files that are no
// files, locks held elsewhere and a full disk.
#include <sys/mount.h>
#include <sys/time.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <thread>

#include "host/ascii_text.h"
#include "host/door_files.h"
#include "host/shared_file.h"
#include "player_fixture.h"
#include "present/logonlog.h"

namespace {
const std::string kToday = "12-12-2026";  // the fake clock's date
const std::string kZeroRecord(74, '\0');

// The failure an action ends in; failure number -1, and a test failure, when it ends in none.
DoorFailure failureOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const DoorFailure& f) {
        return f;
    }
    ADD_FAILURE() << "no failure";
    return DoorFailure(-1);
}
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
    EXPECT_FALSE(holdsPlayer(beyond));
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
        errorLog.lines.clear();
        RecordGame(4);
        // The torn bytes are kept beside the file and cut off before the new record goes in:
        // neither they nor the zeros after them become a record.
        EXPECT_EQ(fileBytes("player.dat"), whole + recordBytes("LATECOMER", "LATE", kToday, 4));
        EXPECT_EQ(fileBytes("player.dat.2026-12-12.torn"), torn);
        ASSERT_EQ(errorLog.lines.size(), 1u);
        EXPECT_NE(errorLog.lines[0].find("player.dat: the last " + std::to_string(torn.size()) +
                                         " bytes (from byte 74) were a record cut short; kept as "
                                         "player.dat.2026-12-12.torn and cut off"),
                  std::string::npos)
            << errorLog.lines[0];
        std::remove((dir + "/player.dat.2026-12-12.torn").c_str());
    }
    // A second torn file the same day keeps its own copy; the first copy is never written over.
    writeFile("player.dat.2026-12-12.torn", "EARLIER");
    writeFile("player.dat", whole + tornShort);
    resetPlayerState();
    setCaller("LATECOMER");
    players.playerAlias = "LATE";
    RecordGame(4);
    EXPECT_EQ(fileBytes("player.dat.2026-12-12.torn"), "EARLIER");
    EXPECT_EQ(fileBytes("player.dat.2026-12-12.torn.2"), tornShort);
    EXPECT_EQ(fileBytes("player.dat"), whole + recordBytes("LATECOMER", "LATE", kToday, 4));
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

TEST_F(PlayerFileTest, SharedFilesThatAreDevicesAreRefusedAtOnce) {
    // Reading /dev/zero would never end; the door says what is wrong instead.
    const struct { const char* file; void (*use)(); } cases[] = {
        {"player.dat", [] { LookUpPlayer(); }},
        {"player.dat", [] { RecordGame(1); }},
        {"activity.log", [] { int16_t visits = 0; LOGONLOG("activity.log", "ANYONE", visits); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const std::string path = dir + "/" + c.file;
        unlink(path.c_str());
        ASSERT_EQ(symlink("/dev/zero", path.c_str()), 0);
        setCaller("ANYONE");
        const DoorFailure f = failureOf(c.use);
        EXPECT_EQ(f.number, failure::badFileMode);
        EXPECT_EQ(f.detail(), path + ": not a regular file");
        unlink(path.c_str());
    }
}

TEST_F(PlayerFileTest, TheSameCallerInAnotherLetterCaseIsOnePlayer) {
    writeFile("player.dat", recordBytes("Jane Roe", "JANE", "01-01-2026", 10) +
                                recordBytes("JOHN ROE", "JOHN", "01-01-2026", 20) +
                                recordBytes("john roe", "john", "01-01-2026", 30));
    // name typed, record found, its alias
    const struct { const char* name; int32_t recNo; const char* alias; } cases[] = {
        {"JANE ROE", 1, "JANE"}, {"jane roe", 1, "JANE"},
        {"john roe", 3, "john"}, {"JOHN ROE", 2, "JOHN"},  // an exact match wins over an earlier other case
        {"John Roe", 2, "JOHN"},                           // else the first in any case
    };
    for (const auto& c : cases) {
        resetPlayerState();
        setCaller(c.name);
        ASSERT_TRUE(LookUpPlayer()) << c.name;
        EXPECT_EQ(players.playerRecNo, c.recNo) << c.name;
        EXPECT_EQ(players.playerAlias, spaceFilled(c.alias, 30)) << c.name;
    }
    // A game recorded under another spelling adds to that record, which keeps its own spelling.
    resetPlayerState();
    setCaller("JANE ROE");
    ASSERT_TRUE(LookUpPlayer());
    RecordGame(5);
    EXPECT_EQ(fileBytes("player.dat").size(), 3 * 74u);
    EXPECT_EQ(fileBytes("player.dat").substr(0, 74), recordBytes("Jane Roe", "JANE", kToday, 15));
}

TEST_F(PlayerFileTest, AFragmentAtTheEndIsNoPlayerAndIsLoggedOnce) {
    // Two records and 10 bytes of a third that a full disk cut short.
    const std::string two = recordBytes("ALICE", "AL", "01-01-2026", 1) + recordBytes("BOB", "BO", "01-01-2026", 2);
    for (const std::string& fragment : {std::string(10, ' '), std::string(10, '\0'), std::string("CAROL     ")}) {
        SCOPED_TRACE(fragment);
        writeFile("player.dat", two + fragment);
        errorLog.lines.clear();
        resetPlayerState();
        setCaller("");  // a caller without a name matches no blank record
        EXPECT_FALSE(LookUpPlayer());
        EXPECT_EQ(players.playerRecNo, 4);
        ASSERT_EQ(errorLog.lines.size(), 1u);
        EXPECT_NE(errorLog.lines[0].find("player.dat is 158 bytes, not a whole number of 74-byte records: its last "
                                         "10 bytes are a fragment"),
                  std::string::npos);
        resetPlayerState();
        setCaller("CAROL");
        EXPECT_FALSE(LookUpPlayer()) << "a name cut short is no player's";
        players.playerAlias = "CC";
        RecordGame(3);
        EXPECT_EQ(fileBytes("player.dat"), two + recordBytes("CAROL", "CC", kToday, 3)) << "the fragment is cut off";
        EXPECT_EQ(fileBytes("player.dat.2026-12-12.torn"), fragment);
        std::remove((dir + "/player.dat.2026-12-12.torn").c_str());
    }
}

namespace {
// Another process (a node, a sysop's tool) holding player.dat locked until told to let go.
struct LockHolder {
    pid_t pid = -1;
    int go[2] = {-1, -1};
    explicit LockHolder(const std::string& path) {
        int ready[2];
        if (pipe(go) != 0 || pipe(ready) != 0) return;
        pid = fork();
        if (pid == 0) {
            close(go[1]);
            close(ready[0]);
            const int fd = open(path.c_str(), O_RDWR | O_CREAT, 0666);
            struct flock fl{};
            fl.l_type = F_WRLCK;
            fl.l_whence = SEEK_SET;
            const char ok = fd >= 0 && fcntl(fd, F_SETLK, &fl) == 0 ? 1 : 0;
            (void)!write(ready[1], &ok, 1);
            char b;
            (void)!read(go[0], &b, 1);
            _exit(0);
        }
        close(ready[1]);
        close(go[0]);
        go[0] = -1;
        char ok = 0;
        if (read(ready[0], &ok, 1) != 1 || !ok) pid = -1;
        close(ready[0]);
    }
    void release() {
        if (go[1] >= 0) close(go[1]);
        go[1] = -1;
        if (pid > 0) waitpid(pid, nullptr, 0);
        pid = -1;
    }
    ~LockHolder() {
        release();
        if (go[0] >= 0) close(go[0]);
    }
};
}  // namespace

TEST_F(PlayerFileTest, ABlockingLockWaitTakesTheLockWhenGivenBackAndEndsWhenTheTimeIsUp) {
    const std::string path = dir + "/player.dat";
    LockHolder holder(path);
    ASSERT_GT(holder.pid, 0);
    host::OpenFile file(open(path.c_str(), O_RDWR));
    ASSERT_GE(file.fd, 0);
    EXPECT_EQ(host::lockWholeFileWithin(file.fd, false, 20), EAGAIN);
    std::thread letGo([&] {
        usleep(50000);
        holder.release();
    });
    EXPECT_EQ(host::lockWholeFileWithin(file.fd, true, 10000), 0);
    letGo.join();
    // No tick of the wait's timer is left to come: a sleep past its period is not cut short.
    const timespec pause{0, 60'000'000};
    EXPECT_EQ(nanosleep(&pause, nullptr), 0) << "the wait's timer was left running";
}

TEST_F(PlayerFileTest, ALockWaitEndsEvenWhenItsTimerTicksBeforeTheWaitBegins) {
    // A loaded machine: the process is held up between arming the timer and the blocking call
    // for longer than the timer's period. The wait must end all the same.
    const std::string path = dir + "/player.dat";
    LockHolder holder(path);
    ASSERT_GT(holder.pid, 0);
    const pid_t waiter = fork();
    if (waiter == 0) {
        host::beforeLockWait = [] {
            timespec until{};
            clock_gettime(CLOCK_MONOTONIC, &until);
            until.tv_nsec += 60'000'000;  // three periods of 20 ms, slept through the ticks
            if (until.tv_nsec >= 1'000'000'000) {
                until.tv_nsec -= 1'000'000'000;
                ++until.tv_sec;
            }
            while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &until, nullptr) == EINTR) {
            }
        };
        host::OpenFile file(open(path.c_str(), O_RDWR));
        _exit(file.fd >= 0 && host::lockWholeFileWithin(file.fd, true, 20) == EAGAIN ? 0 : 1);
    }
    ASSERT_GT(waiter, 0);
    int status = -1;
    for (int i = 0; i < 300 && waitpid(waiter, &status, WNOHANG) == 0; ++i) usleep(10'000);
    if (waitpid(waiter, &status, WNOHANG) == 0) {
        kill(waiter, SIGKILL);
        waitpid(waiter, &status, 0);
        FAIL() << "the lock wait was still blocked 3 s after its 20 ms";
    }
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the wait did not end in EAGAIN";
}

TEST_F(PlayerFileTest, ALockHeldElsewhereIsWaitedForAndNeverForEver) {
    setCaller("WAITER");
    {
        // Given back meanwhile: the look-up goes on.
        LockHolder holder(dir + "/player.dat");
        ASSERT_GT(holder.pid, 0);
        clock.duringWait = [&] { holder.release(); };
        EXPECT_FALSE(LookUpPlayer());
    }
    {
        // Held for good: after 30 seconds the door gives up, saying why.
        LockHolder holder(dir + "/player.dat");
        ASSERT_GT(holder.pid, 0);
        const int64_t since = clock.steady;
        clock.duringWait = [&] { clock.advanceMs(5000); };
        const DoorFailure f = failureOf([] { RecordGame(1); });
        EXPECT_EQ(f.number, failure::permissionDenied);
        EXPECT_EQ(f.detail(), dir + "/player.dat: still locked by another process after 30 seconds");
        EXPECT_GE(clock.steady - since, 30000);
        EXPECT_LT(clock.steady - since, 40000);
    }
    {
        // The caller hangs up while the door waits: a lost carrier.
        LockHolder holder(dir + "/player.dat");
        ASSERT_GT(holder.pid, 0);
        connectCaller();
        clock.duringWait = [&] { line.up = false; };
        EXPECT_THROW(LookUpPlayer(), DoorExit);
        EXPECT_NE(screenText().find("Lost Carrier!"), std::string::npos);
    }
    clock.duringWait = nullptr;
}

TEST_F(PlayerFileTest, AFullDiskLeavesNoPartOfARecord) {
    if (geteuid() != 0) GTEST_SKIP() << "mounting a small file system to fill needs root";
    const std::string disk = dir + "/disk";
    ASSERT_EQ(mkdir(disk.c_str(), 0755), 0);
    if (mount("tmpfs", disk.c_str(), "tmpfs", 0, "size=12k") != 0)
        GTEST_SKIP() << "cannot mount a tmpfs here: " << std::strerror(errno);
    struct Unmount {
        std::string at, back;
        ~Unmount() {
            host::changeDirectory(back);
            umount(at.c_str());
        }
    } unmount{disk, dir};
    ASSERT_EQ(host::changeDirectory(disk), 0);
    // 55 records fill 4,070 bytes of a 4 KB page, today's log-on lines 4,070 of another; a
    // filler takes the only page left.
    std::string records;
    for (int i = 0; i < 55; ++i) records += recordBytes("PLAYER " + std::to_string(i), "P", "01-01-2026", i);
    std::ofstream(disk + "/player.dat", std::ios::binary) << records;
    std::string log = logonLine(clock.t, "SOMEONE") + "\r\n";
    while (log.size() + 10 < 4070) log += "-=-=-=-\r\n";
    log.resize(4070, '-');
    std::ofstream(disk + "/activity.log", std::ios::binary) << log;
    {
        std::ofstream filler(disk + "/filler", std::ios::binary);
        const std::string page(4096, 'f');
        for (int i = 0; i < 4 && filler; ++i) filler << page << std::flush;
    }
    auto size = [&](const char* name) {
        struct stat st{};
        return stat((disk + "/" + name).c_str(), &st) == 0 ? static_cast<long>(st.st_size) : -1L;
    };
    int16_t visits = 0;
    EXPECT_THROW(LOGONLOG("activity.log", "SOMEONE", visits), DoorFailure);
    EXPECT_EQ(size("activity.log"), 4070L) << "a torn log-on line was left";
    setCaller("NEWCOMER");
    players.playerRecNo = 56;
    players.playerAlias = "NEW";
    const DoorFailure f = failureOf([] { RecordGame(7); });
    EXPECT_EQ(f.number, failure::diskFull);
    EXPECT_EQ(f.detail(), disk + "/player.dat: No space left on device");
    EXPECT_EQ(size("player.dat"), 55 * 74L) << "a torn record was left";
    // With room again the record goes where it belongs, whole.
    unlink((disk + "/filler").c_str());
    RecordGame(7);
    EXPECT_EQ(size("player.dat"), 56 * 74L);
}

// A player stored when 0x90 (DCS to a VT terminal, É in code page 437) was still kept in names is
// found again under the name as it is read now ("REN?"), and his next game writes the name as
// read, so the byte leaves the file: one player, his total kept.
TEST_F(PlayerFileTest, APlayerStoredWithAByteNoLongerKeptIsFoundAndHealed) {
    writeFile("player.dat", recordBytes("ANN", "A", "01-01-2026", 1) + recordBytes("REN\x90", "REN\x90", "01-01-2026", 10));
    setCaller("REN?");
    ASSERT_TRUE(LookUpPlayer());
    EXPECT_EQ(players.playerRecNo, 2);
    RecordGame(5);
    EXPECT_EQ(fileBytes("player.dat"),
              recordBytes("ANN", "A", "01-01-2026", 1) + recordBytes("REN?", "REN\x90", kToday, 15));
    // A name that only differs in a byte that is still kept is another player.
    resetPlayerState();
    setCaller("AN?");
    EXPECT_FALSE(LookUpPlayer());
}
