// Leaving, pauses, the file test, directories, the seconds count and the random generator.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <vector>

#include "door_fixture.h"
#include "driver/keyboard_video.h"
#include "game/mosscard.h"
#include "host/door_files.h"
#include "scratch_dir.h"

namespace {

// An independent model of the generator: 64-bit values reduced to 32 bits by hand, 0-based
// arrays. It must agree with the door's own code for every seed.
struct ModelRandom {
    std::vector<long long> t = std::vector<long long>(98);
    long long i1 = 0, i2 = 0, last = 0;
    static long long wrap32(long long v) {
        v &= 0xFFFFFFFFLL;
        return v >= 0x80000000LL ? v - 0x100000000LL : v;
    }
    void seed(const std::string& text) {
        std::string buf = "MOSSCARD SEED: " + text;
        while (buf.size() < 97) buf += ' ';
        for (int i = 1; i <= 97; ++i) t[i] = wrap32((long long)(unsigned char)buf[i - 1] * 8171717LL + i * 997LL);
        int a = 97, b = 12;
        for (int n = 0; n < 997; ++n) {
            long long v = wrap32(t[a] - t[b]);
            if (v < 0) v = wrap32(v + 1000000000LL);
            t[a] = v;
            a = a > 1 ? a - 1 : 97;
            b = b > 1 ? b - 1 : 97;
        }
        i1 = 55, i2 = 24, last = 77;
    }
    long long next() {
        long long d = wrap32(t[i1] - t[i2]);
        if (d < 0) d = wrap32(d + 1000000000LL);
        t[i1] = d;
        i1 = i1 > 1 ? i1 - 1 : 55;
        i2 = i2 > 1 ? i2 - 1 : 55;
        const long long r = last - 42 * (long long)(last / 42);  // remainder with the dividend's sign
        const long long j = 56 + r;
        const long long result = t[j];
        t[j] = d;
        last = result;
        return result;
    }
};

}  // namespace

class Helpers : public DoorTest {};

TEST_F(Helpers, RandomGeneratorAgreesWithAnIndependentModel) {
    for (const std::string& seed : std::vector<std::string>{"", "12-12-202610:00:00 36000.25", "\xff\xff\xff\xff\xff\xff\xff\xff",
                                   std::string(200, 'z'), "01-01-203803:14:08 11648"}) {
        ModelRandom model;
        model.seed(seed);
        SEEDRAND(seed);
        for (int i = 0; i < 5000; ++i) ASSERT_EQ(RANDOM1(), model.next()) << "seed '" << seed << "' draw " << i;
    }
}

TEST_F(Helpers, GetRandRanges) {
    SEEDRAND("range");
    int seen[53] = {};
    for (int i = 0; i < 20000; ++i) {
        const int v = GETRAND(1, 52);
        ASSERT_GE(v, 1);
        ASSERT_LE(v, 52);
        ++seen[v];
        ASSERT_EQ(GETRAND(5, 5), 5);
    }
    for (int v = 1; v <= 52; ++v) EXPECT_GT(seen[v], 0) << v;
}

TEST_F(Helpers, DifferentHundredthsGiveDifferentSequences) {
    SEEDRAND("12-12-202610:00:00 36000.25");
    const int32_t a = RANDOM1();
    SEEDRAND("12-12-202610:00:00 36000.26");
    EXPECT_NE(RANDOM1(), a);
}

TEST_F(Helpers, GetTimeCountsDaysAcrossMidnightLeapDaysAndTheWrap) {
    const struct { host::LocalTime t; int32_t expect; } cases[] = {
        {{1980, 1, 1, 0, 0, 0, 0}, 315532800},
        {{1980, 3, 1, 0, 0, 0, 0}, 315532800 + 60 * 86400},       // 29 February counted
        {{1981, 1, 1, 0, 0, 0, 0}, 315532800 + 366 * 86400},
        {{2026, 12, 12, 23, 59, 59, 49}, 1797119999},
        {{2026, 12, 12, 23, 59, 59, 50}, 1797120000},             // hundredths round the second
        {{2038, 1, 19, 3, 14, 8, 0}, INT32_MIN},                  // past 2^31 - 1: wrapped, not undefined
    };
    for (const auto& c : cases) {
        clock.t = c.t;
        EXPECT_EQ(GETTIME(), c.expect) << c.t.year << "-" << c.t.month << "-" << c.t.day;
    }
    clock.t = {2038, 1, 19, 3, 14, 6, 0};
    const int32_t before = GETTIME();
    clock.t = {2038, 1, 19, 3, 14, 10, 0};
    EXPECT_EQ(static_cast<int32_t>(static_cast<uint32_t>(GETTIME()) - static_cast<uint32_t>(before)), 4)
        << "a difference across the wrap stays right";
}

TEST_F(Helpers, WaitSleepsWholeSecondsInOneSleep) {
    clock.steady = 400;  // the count moves on at the half second
    WAIT(0);
    EXPECT_EQ(clock.waits, 0);
    WAIT(1);
    EXPECT_EQ(clock.waits, 1) << "just before a second changes, one short sleep";
    EXPECT_EQ(clock.waitedMs, 100);
    WAIT(3);
    EXPECT_EQ(clock.waits, 2) << "one sleep for the whole pause";
    EXPECT_EQ(clock.waitedMs, 3100);
}

TEST_F(Helpers, AccessAndCaseInsensitiveNames) {
    ScratchDir dir;
    dir.write("door.sys", "x");
    mkdir((dir.path + "/Sub").c_str(), 0755);
    dir.write("Sub/Page.Ctl", "x");
    dir.write("secret", "x");
    chmod((dir.path + "/secret").c_str(), 0);
    EXPECT_EQ(ACCESS("door.sys"), 0);
    EXPECT_EQ(ACCESS("DOOR.SYS"), 0);
    EXPECT_EQ(ACCESS("SUB\\PAGE.CTL"), 0);
    EXPECT_EQ(ACCESS("missing"), 1);
    EXPECT_EQ(ACCESS("Sub"), 1) << "a directory is not a file to read";
    if (geteuid() != 0) {
        EXPECT_EQ(ACCESS("secret"), 1);
    }
}

TEST_F(Helpers, DirectoriesInDosForm) {
    ScratchDir dir;
    EXPECT_EQ(GETDRIVE(), "C:");
    const std::string d = GETDIR();
    std::string dos = dir.path;
    for (char& c : dos)
        if (c == '/') c = '\\';
    EXPECT_EQ(d, "C:" + dos);
    SETDIR("C:\\");
    EXPECT_EQ(GETDIR(), "C:\\");
    SETDIR(d);
    EXPECT_EQ(host::currentDirectory(), dir.path);
    std::string cur;
    CURDIR(cur);
    EXPECT_EQ(cur, d);
}

TEST_F(Helpers, LeaveSaysGoodbyeClosesAndEnds) {
    connectCaller();
    config.bbsName = "MOSS BBS";
    caller.ansiMode = 1;
    EXPECT_THROW(LEAVE(), DoorExit);
    EXPECT_EQ(line.sent, "\x1b[0;37m\r\n\r\nReturning to MOSS BBS.\r\n");
    EXPECT_TRUE(line.closed);
    EXPECT_EQ(CURGET(), 0);
}

TEST_F(Helpers, ErrorTrapShowsTheNumberWaitsAndCloses) {
    connectCaller();
    CONWRITE("some text");
    ErrorTrap(62);
    EXPECT_EQ(line.sent, "some text\r\n\r\nError in Module KDXDOOR. Error # =  62\r\n\r\n");
    EXPECT_TRUE(line.closed);
    EXPECT_GE(clock.waitedMs, 4000);
    EXPECT_NE(screenText().find("Error in Module KDXDOOR. Error # =  62"), std::string::npos);
    ASSERT_EQ(errorLog.lines.size(), 1u);
    EXPECT_EQ(errorLog.lines[0], "2026-12-12 10:00:00 node 0: Error in Module KDXDOOR. Error # =  62");
    // What failed, in the system's terms: on the sysop's screen and in the log, never to the caller.
    line.sent.clear();
    errorLog.lines.clear();
    caller.nodeNumber = 3;
    connectCaller();
    ErrorTrap(70, "/srv/door/player.dat: Permission denied");
    EXPECT_EQ(line.sent, "\r\n\r\nError in Module KDXDOOR. Error # =  70\r\n\r\n");
    EXPECT_NE(screenText().find("/srv/door/player.dat: Permission denied"), std::string::npos);
    ASSERT_EQ(errorLog.lines.size(), 1u);
    EXPECT_EQ(errorLog.lines[0].substr(20),
              "node 3: Error in Module KDXDOOR. Error # =  70: /srv/door/player.dat: Permission denied");
}

TEST_F(Helpers, FailuresMapOntoTheTable) {
    const struct { int err; int number; } errnos[] = {
        {ENOENT, 53}, {EACCES, 70}, {ENOSPC, 61}, {ENOTDIR, 76}, {ENOMEM, 7}, {EIO, 57},
    };
    for (const auto& c : errnos) EXPECT_EQ(failureFromErrno(c.err), c.number);
    auto numberOf = [](auto thrower) {
        try {
            thrower();
        } catch (...) {
            return failureFromCurrentException();
        }
        return -1;
    };
    EXPECT_EQ(numberOf([] { fail(63); }), 63);
    EXPECT_EQ(numberOf([] { throw std::bad_alloc(); }), 7);
    EXPECT_EQ(numberOf([] { (void)std::vector<int>(1).at(5); }), 9);
    EXPECT_EQ(numberOf([] { throw std::overflow_error("x"); }), 6);
    EXPECT_EQ(numberOf([] { throw 42; }), 5) << "anything unmapped still gets a number of the table";
}
