// Call supervision: the seconds count, the time limit and its warning, time credits, the status
// lines and their clock.
#include <sys/socket.h>
#include <unistd.h>

#include <ctime>
#include <vector>

#include "door_fixture.h"
#include "driver/keyboard_video.h"
#include "host/watch_server.h"

namespace {
// The count is seconds since 1970 reckoned in local time, so for 1980-2099 it equals what
// timegm() gives for the same fields (wrapped to 32 bits past 2038).
int32_t unixCount(int y, int mo, int d, int h, int mi, int s) {
    tm t{};
    t.tm_year = y - 1900;
    t.tm_mon = mo - 1;
    t.tm_mday = d;
    t.tm_hour = h;
    t.tm_min = mi;
    t.tm_sec = s;
    return static_cast<int32_t>(static_cast<uint32_t>(timegm(&t)));
}
}  // namespace

class Supervision : public DoorTest {
protected:
    void setTime(int y, int mo, int d, int h, int mi, int s, int hs = 0) { clock.t = {y, mo, d, h, mi, s, hs}; }
    void startCall(int16_t minutes) {
        caller.minutesAllowed = minutes;
        kit.doorStart = steadySeconds();
    }
    void elapse(int seconds) { clock.advanceMs(seconds * 1000LL); }
    bool warned() { return received().find("You Have Less Than 5 Minutes Left!") != std::string::npos; }
    bool expired() {
        try {
            TIMECHECK();
        } catch (const DoorExit&) {
            return true;
        }
        return false;
    }
};

TEST_F(Supervision, GettimeCountsDaysLeapDaysAndYears) {
    const struct { int y, mo, d, h, mi, s, hs; int32_t want; } cases[] = {
        {1980, 1, 1, 0, 0, 0, 0, 315532800},
        {2024, 2, 28, 23, 59, 59, 0, unixCount(2024, 2, 28, 23, 59, 59)},
        {2024, 2, 29, 0, 0, 0, 0, unixCount(2024, 2, 29, 0, 0, 0)},
        {2024, 3, 1, 0, 0, 0, 0, unixCount(2024, 3, 1, 0, 0, 0)},
        {2023, 3, 1, 12, 30, 15, 0, unixCount(2023, 3, 1, 12, 30, 15)},
        {2025, 12, 31, 23, 59, 59, 0, unixCount(2025, 12, 31, 23, 59, 59)},
        {2026, 1, 1, 0, 0, 0, 0, unixCount(2026, 1, 1, 0, 0, 0)},
        {2026, 6, 30, 23, 59, 59, 49, unixCount(2026, 6, 30, 23, 59, 59)},  // hundredths below 50 drop
        {2026, 6, 30, 23, 59, 59, 50, unixCount(2026, 7, 1, 0, 0, 0)},      // 50 or more raise the second
        {2040, 2, 29, 8, 0, 0, 0, unixCount(2040, 2, 29, 8, 0, 0)},         // past the 32-bit wrap
        {2099, 12, 31, 23, 59, 59, 0, unixCount(2099, 12, 31, 23, 59, 59)},
    };
    for (const auto& c : cases) {
        setTime(c.y, c.mo, c.d, c.h, c.mi, c.s, c.hs);
        EXPECT_EQ(GETTIME(), c.want) << c.y << "-" << c.mo << "-" << c.d << " " << c.h << ":" << c.mi << ":" << c.s;
    }
}

TEST_F(Supervision, DifferencesHoldOverMidnightNewYearLeapDayAndTheWrap) {
    const struct { int y, mo, d, h, mi, s; int advanceSeconds; } cases[] = {
        {2026, 3, 3, 23, 59, 30, 60},     // midnight
        {2025, 12, 31, 23, 59, 0, 120},   // New Year
        {2028, 2, 28, 23, 0, 0, 86400},   // into the leap day
        {2028, 2, 29, 23, 0, 0, 7200},    // out of it
        {2038, 1, 19, 3, 14, 0, 3600},    // across the signed 32-bit limit
    };
    for (const auto& c : cases) {
        setTime(c.y, c.mo, c.d, c.h, c.mi, c.s);
        const int32_t before = GETTIME();
        elapse(c.advanceSeconds);
        EXPECT_EQ(static_cast<int32_t>(static_cast<uint32_t>(GETTIME()) - static_cast<uint32_t>(before)), c.advanceSeconds)
            << c.y << "-" << c.mo << "-" << c.d;
    }
}

TEST_F(Supervision, TimecheckRoundsHalvesToEvenAndWarnsOnce) {
    // minutes allowed, seconds into the call, minutes left, warned, expired
    const struct { int16_t allowed; int seconds; int16_t left; bool warn; bool expire; } cases[] = {
        {6, 30, 6, false, false},   // 5.5 rounds to 6
        {6, 31, 5, true, false},    // 5.48 rounds to 5: the warning
        {5, 0, 5, true, false},     // warned at the first poll
        {3, 30, 2, true, false},    // 2.5 rounds to 2
        {1, 29, 1, true, false},    // 0.52 rounds to 1
        {1, 30, 0, false, true},    // 0.5 rounds to 0: expired
        {0, 0, 0, false, true},     // nothing allowed: the first poll ends the call
        {60, 3000, 10, false, false},
    };
    for (const auto& c : cases) {
        startAfresh();
        connectCaller();
        line.sent.clear();
        config.bbsName = "Moss BBS";
        startCall(c.allowed);
        elapse(c.seconds);
        const bool ended = expired();
        const std::string got = received();
        EXPECT_EQ(ended, c.expire) << c.allowed << " min, " << c.seconds << " s";
        EXPECT_EQ(kit.minutesLeft, c.left) << c.allowed << " min, " << c.seconds << " s";
        EXPECT_EQ(warned(), c.warn) << c.allowed << " min, " << c.seconds << " s";
        if (c.expire) {
            EXPECT_EQ(got, "\r\n\r\nYour Time Has Expired!\r\n\r\n\r\nReturning to Moss BBS.\r\n");
        }
    }
}

TEST_F(Supervision, TheWarningComesOnceAndKeepsItsBytes) {
    connectCaller();
    startCall(6);
    EXPECT_FALSE(expired());
    EXPECT_EQ(received(), "");
    EXPECT_EQ(kit.warnState, 1);
    elapse(40);
    EXPECT_FALSE(expired());
    EXPECT_EQ(received(), "\r\nYou Have Less Than 5 Minutes Left!\r\n\r\n");
    elapse(60);
    EXPECT_FALSE(expired());
    EXPECT_EQ(kit.warnState, 2);
    EXPECT_EQ(received(), "\r\nYou Have Less Than 5 Minutes Left!\r\n\r\n");
}

TEST_F(Supervision, ExpiryIsRedWithAnsiAndLocalCallsExpireUnwarned) {
    playLocal();
    caller.ansiMode = 1;
    startCall(5);
    EXPECT_FALSE(expired());
    EXPECT_EQ(kit.warnState, 0);
    EXPECT_EQ(screenText().find("Less Than 5"), std::string::npos);
    elapse(5 * 60);
    EXPECT_TRUE(expired());
    EXPECT_NE(screenText().find("Your Time Has Expired!"), std::string::npos);
    EXPECT_EQ(received(), "") << "a local call sends nothing";
}

TEST_F(Supervision, AnsiCallerGetsTheColoursAroundExpiry) {
    connectCaller();
    caller.ansiMode = 1;
    config.bbsName = "X";
    startCall(0);
    EXPECT_TRUE(expired());
    EXPECT_EQ(received(), "\x1b[0;1;31m\r\n\r\nYour Time Has Expired!\r\n\x1b[0;1;33m\x1b[0;37m\r\n\r\nReturning to X.\r\n");
}

TEST_F(Supervision, NothingIsCheckedWhileChatRuns) {
    connectCaller();
    startCall(0);
    kit.chatActive = 1;
    EXPECT_FALSE(expired());
    EXPECT_EQ(kit.warnState, 0);
    EXPECT_EQ(received(), "");
}

TEST_F(Supervision, TheFirstKeyPollEndsACallWithNoTimeLeft) {
    connectCaller();
    line.feed("x");
    startCall(0);
    EXPECT_THROW(GETKEY(), DoorExit);
    EXPECT_NE(received().find("Your Time Has Expired!"), std::string::npos);
    EXPECT_TRUE(line.closed);
}

TEST_F(Supervision, TimeCreditsRoundToWholeMinutes) {
    const struct { int seconds; int16_t credited; } cases[] = {
        {29, 0}, {30, 0}, {31, 1}, {89, 1}, {90, 2}, {150, 2}, {151, 3}, {3600, 60},
    };
    for (const auto& c : cases) {
        kit.timeAdjust = 10;
        startCall(30);
        TIMCRED(1);
        elapse(c.seconds);
        TIMCRED(0);
        EXPECT_EQ(kit.timeAdjust, 10 + c.credited) << c.seconds << " s";
        // Ending a credit runs the time check: the 40 minutes (30 + 10) are all still there.
        EXPECT_EQ(kit.minutesLeft, 40) << c.seconds << " s";
    }
}

TEST_F(Supervision, ACreditEndsTheCallWhenTimeIsUpAllTheSame) {
    connectCaller();
    startCall(1);
    TIMCRED(1);
    elapse(30);
    EXPECT_THROW(TIMCRED(0), DoorExit);  // half a minute credits 0; half a minute left rounds to 0
}

TEST_F(Supervision, SettingTheWallClockNeitherStretchesNorCutsAnyDuration) {
    // The time of day jumps an hour back (daylight saving ends) or forward (an NTP step) during
    // a pause, a call and a wait for a key.
    for (const int jumpHours : {-1, +1, +3}) {
        SCOPED_TRACE(jumpHours);
        startAfresh();
        connectCaller();
        startCall(60);
        clock.waitedMs = 0;
        bool jumped = false;
        clock.duringWait = [&] {
            if (!jumped) clock.t.hour += jumpHours;  // stays within the day: 10:00 +-3
            jumped = true;
        };
        WAIT(5);
        EXPECT_TRUE(jumped);
        EXPECT_GE(clock.waitedMs, 4500);
        EXPECT_LE(clock.waitedMs, 5500);
        EXPECT_FALSE(expired());
        EXPECT_EQ(kit.minutesLeft, 60);
        kit.lastActivity = steadySeconds();
        clock.t.hour -= jumpHours;  // and back again, before the wait for a key
        // The wait sleeps until the count passes 240 seconds after the last key, then the two
        // good-bye pauses of 2 and 1 seconds run.
        const int64_t limitAt = (kit.lastActivity + 241) * 1000LL - 500, from = clock.steady;
        const int64_t waited = clock.waitedMs;
        EXPECT_THROW(IDLECHECK(), DoorExit) << "four minutes without a key still end the call";
        EXPECT_EQ(clock.waitedMs - waited, limitAt - from + 3000);
        EXPECT_NE(received().find("No Response In 4 Minutes!"), std::string::npos);
        clock.duringWait = nullptr;
    }
}

TEST_F(Supervision, AWaitingDoorWakesOnlyWhenSomethingIsDue) {
    // A door left at "Press [Any Key]" until the call ends. Every wake-up is listed (steady ms):
    // checks fall due as the rounded count passes a whole second, at the half second.
    host::HeadlessConsole headless;
    const struct Case {
        const char* what;
        bool remote, localScreen, watched;
        int16_t allowed;
        std::vector<int64_t> wakes;
        const char* ending;
        bool warned;
    } cases[] = {
        {"a caller with an hour: the inactivity limit, then the good-bye pauses", true, false, false, 60,
         {240500, 242500, 243500}, "No Response In 4 Minutes!", false},
        {"8 minutes: the warning at 151 s (5.5 rounds to 6, 5.48 to 5)", true, false, false, 8,
         {150500, 240500, 242500, 243500}, "No Response In 4 Minutes!", true},
        {"3 minutes: the warning is due at once, the end at 150 s", true, false, false, 3, {0, 149500, 150500},
         "Your Time Has Expired!", true},
        {"a local player with 8 minutes is never warned", false, false, false, 8, {240500, 242500, 243500},
         "No Response In 4 Minutes!", false},
        {"a local screen: the status-line clock each minute", false, true, false, 60,
         {59500, 119500, 179500, 239500, 240500, 242500, 243500}, "No Response In 4 Minutes!", false},
        {"headless with a watch attached: the clock each minute too", true, false, true, 60,
         {59500, 119500, 179500, 239500, 240500, 242500, 243500}, "No Response In 4 Minutes!", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        resetDoorRecords();
        CONSETLOCAL(&kit.localMode);
        host::machine.screen.reset();
        clock = host::FakeClock{};
        line = host::ScriptedLine{};
        if (c.remote) connectCaller(); else playLocal();
        host::machine.console = c.localScreen ? static_cast<host::SysopConsole*>(&console) : &headless;
        // A watcher that has attached, on a socket whose far end the test holds.
        host::WatchServer watch;
        int far[2] = {-1, -1};
        if (c.watched && socketpair(AF_UNIX, SOCK_STREAM, 0, far) == 0) {
            watch.watchers.push_back({far[0], true, false});
            host::machine.watch = &watch;
        }
        config.bbsName = "BBS";
        startCall(c.allowed);
        STATUS(0);
        CLOCKTICK();  // the door has polled before: the clock counts from here
        std::vector<int64_t> starts;
        clock.duringWait = [&] { starts.push_back(clock.steady); };
        EXPECT_THROW(ANYKEY(), DoorExit);
        std::vector<int64_t> wakes(starts.begin() + 1, starts.end());  // each wait begins where one ended
        wakes.push_back(clock.steady);
        EXPECT_EQ(wakes, c.wakes);
        EXPECT_NE(screenText().find(c.ending), std::string::npos);
        EXPECT_EQ(screenText().find("Less Than 5") != std::string::npos, c.warned);
        if (c.localScreen || c.watched) {
            EXPECT_EQ(row(24).substr(74, 5), "10:03") << "rewritten at 3 min 59.5 s";
        }
        host::machine.watch = nullptr;
        if (far[1] >= 0) close(far[1]);
    }
    host::machine.console = &console;
}

class StatusLines : public Supervision {
protected:
    void SetUp() override {
        Supervision::SetUp();
        connectCaller();
        kit.entryClock = "09:58";
        caller.nodeNumber = 3;
        caller.connectRate = 2400;
        caller.userName = "JOHN DOE";
        caller.lastCallDate = "12/11/26";
        caller.timesOn = 42;
        caller.securityLevel = 10;
        caller.uploads = 0;
        caller.downloads = -3;
        caller.city = "MOSS SIDE, MN";
        caller.homePhone = "555-123-4567";
        caller.businessPhone = "555-765-4321";
        caller.userPass = "HUNTER2";
        caller.subscriptionDate = "01/01/27";
        caller.pageLength = 22;
    }
    static std::string pad80(std::string s) {
        s.resize(80, ' ');
        return s;
    }
    void expectStatusAttr() {
        for (int r = 23; r <= 24; ++r)
            for (int c = 0; c < 80; ++c) ASSERT_EQ(screen().cells[r][c].attr, 0x70) << r << "," << c;
    }
};

TEST_F(StatusLines, NormalLayoutByteForByte) {
    CURSET(0x0507);
    STATUS(0);
    EXPECT_EQ(row(24), pad80(" 3 ( 2400) JOHN DOE" + std::string(22, ' ') + std::string(26, ' ') + "09:58  10:00"));
    EXPECT_EQ(row(24).substr(74, 5), "10:00") << "the clock starts in column 75";
    EXPECT_EQ(row(25), pad80(" 12/11/26  TO = 42    Level = 10    U = 0    D =-3      [End]=Keys"));
    expectStatusAttr();
    EXPECT_EQ(CURGET(), 0x0507) << "the cursor goes back where it was";
    EXPECT_EQ(kit.statusNormal, 1);
    EXPECT_EQ(received(), "") << "the status lines never reach the caller";
}

TEST_F(StatusLines, LocalCallsShowLocalAndLongValuesAreWrittenWhole) {
    playLocal();
    caller.nodeNumber = 123;
    caller.userName = std::string(35, 'N');
    STATUS(0);
    // Nothing is cut to fit: the row simply runs on and what passes column 80 is not shown.
    const std::string want = "123 (Local) " + std::string(35, 'N') + std::string(26, ' ') + "09:58  10:00";
    EXPECT_EQ(row(24), want.substr(0, 80));
    caller.connectRate = 115200;
    kit.localMode = 0;
    STATUS(0);
    EXPECT_EQ(row(24).substr(0, 12), "123 (115200)");
}

TEST_F(StatusLines, KeyHelpLayoutByteForByte) {
    STATUS(2);
    EXPECT_EQ(row(24), pad80("            [F5] = Dos Shell        [F8] = Twit            [F10] = Chat"));
    EXPECT_EQ(row(25), pad80("          [Home] = User Info      [CF10] = Answer Page      [\x18\x19] = Time"));
    expectStatusAttr();
    EXPECT_EQ(kit.statusNormal, 0);
}

TEST_F(StatusLines, CallerDetailsLayoutMasksTheLogOnWord) {
    STATUS(4);
    EXPECT_EQ(row(24), pad80(" MOSS SIDE, MN                   Home : 555-123-4567   Bus : 555-765-4321"));
    EXPECT_EQ(row(25), pad80(" Pwrd : ********         Subscription : 01/01/27       Page : 22"));
    EXPECT_EQ(screenText().find("HUNTER2"), std::string::npos) << "the log-on word never shows";
    expectStatusAttr();
    EXPECT_EQ(kit.statusNormal, 0);
    caller.userPass = "";
    STATUS(4);
    EXPECT_EQ(row(25).substr(0, 40), " Pwrd :                  Subscription : ");
}

TEST_F(StatusLines, ModeOneRefreshesWithoutClearingWhileNormalLinesShow) {
    STATUS(0);
    screen().cells[24][79].attr = 0x1F;
    STATUS(1);
    EXPECT_EQ(screen().cells[24][79].attr, 0x1F) << "mode 1 over the normal lines does not clear";
    STATUS(2);
    STATUS(1);
    EXPECT_EQ(row(24).substr(0, 19), " 3 ( 2400) JOHN DOE");
    expectStatusAttr();
    EXPECT_EQ(kit.statusNormal, 1);
}

TEST_F(StatusLines, TheSysopKeysSwitchLayouts) {
    const struct { uint16_t key; const char* row24Start; } cases[] = {
        {bioskey::end, "            [F5] = Dos Shell"},
        {bioskey::pgdn, " MOSS SIDE, MN"},
        {bioskey::home, " 3 ( 2400) JOHN DOE"},
    };
    startCall(60);
    for (const auto& c : cases) {
        typeKey(c.key);
        EXPECT_EQ(GETKEY(), -2);
        EXPECT_EQ(row(24).substr(0, std::string(c.row24Start).size()), c.row24Start);
    }
}

TEST_F(StatusLines, ClockRewritesOnlyAfterAMinuteAndOnlyOverTheNormalLines) {
    STATUS(0);
    CURSET(0x0102);
    CLOCKTICK();  // the first tick only starts counting
    elapse(59);
    CLOCKTICK();
    EXPECT_EQ(row(24).substr(74, 5), "10:00");
    elapse(1);
    screen().cells[23][75].attr = 0x4E;
    CLOCKTICK();
    EXPECT_EQ(row(24).substr(74, 5), "10:01");
    EXPECT_EQ(screen().cells[23][75].attr, 0x4E) << "characters only: the colours stay";
    EXPECT_EQ(CURGET(), 0x0102);

    STATUS(2);
    elapse(120);
    CLOCKTICK();
    EXPECT_EQ(row(24), pad80("            [F5] = Dos Shell        [F8] = Twit            [F10] = Chat"))
        << "no clock over the key help";
    STATUS(0);
    EXPECT_EQ(row(24).substr(74, 5), "10:03");
}

TEST_F(StatusLines, LongAndNegativeValuesOnTheLowerRowsAreWrittenWhole) {
    caller.timesOn = 1234567;
    caller.securityLevel = -5;
    caller.uploads = 99999;
    caller.downloads = 0;
    STATUS(0);
    EXPECT_EQ(row(25), pad80(" 12/11/26  TO = 1234567    Level =-5    U = 99999    D = 0      [End]=Keys"));
    caller.city = "SAINT MOSS ON THE HILL, MINNESOTA";  // 33 characters for a 29-column field
    caller.pageLength = -1;
    STATUS(4);
    EXPECT_EQ(row(24), pad80(" SAINT MOSS ON THE HILL, MINNESOTA   Home : 555-123-4567   Bus : 555-765-4321"));
    EXPECT_EQ(row(25), pad80(" Pwrd : ********         Subscription : 01/01/27       Page :-1"));
}
