// The daily log-on file: its lines, the restart on a new day, and the exact count per name.
#include "player_fixture.h"
#include "present/logonlog.h"

namespace {
// The count starts at -1 so a call that never sets it fails; it returns how many times this name
// has logged on today, this visit included.
int16_t logOn(const std::string& name) {
    int16_t count = -1;
    LOGONLOG("activity.log", name, count);
    return count;
}
}  // namespace

class LogonLog : public PlayerTest {
protected:
    // The fake clock starts at 12-12-2026 10:00:00.00.
    void at(int hour, int minute, int second, int hundredths) {
        // Only the time of day changes; the date stays as it was.
        clock.t.hour = hour;
        clock.t.minute = minute;
        clock.t.second = second;
        clock.t.hundredths = hundredths;
    }
};

TEST_F(LogonLog, DateAndTimeTexts) {
    // Dates print as MM-DD-YYYY, and times round on hundredths: .49 rounds down, .50 rounds 05 up
    // to 06, and 09:59:59.75 carries through the minute and hour to 10:00:00.
    const struct { host::LocalTime t; const char* date; const char* time; } cases[] = {
        {{2026, 12, 12, 10, 0, 0, 0}, "12-12-2026", "10:00:00"},
        {{1995, 1, 2, 3, 4, 5, 49}, "01-02-1995", "03:04:05"},
        {{1995, 1, 2, 3, 4, 5, 50}, "01-02-1995", "03:04:06"},
        {{2000, 2, 29, 9, 59, 59, 75}, "02-29-2000", "10:00:00"},
        {{2026, 7, 4, 23, 59, 58, 99}, "07-04-2026", "23:59:59"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(dateText(c.t), c.date);
        EXPECT_EQ(timeText(c.t), c.time) << c.time;
    }
    // The line is the date, the name, then "Logged On", two spaces, "at" and the time.
    EXPECT_EQ(logonLine({2026, 12, 12, 10, 0, 0, 0}, "TESTER"), "12-12-2026 TESTER Logged On  at 10:00:00");
}

TEST_F(LogonLog, FirstVisitStartsTheFile) {
    EXPECT_EQ(logOn("TESTER"), 1);
    // A new file holds a single CRLF-ended line with no separator.
    EXPECT_EQ(fileBytes("activity.log"), "12-12-2026 TESTER Logged On  at 10:00:00\r\n");
}

TEST_F(LogonLog, ThirdVisitOfTheDayGivesFiveLines) {
    EXPECT_EQ(logOn("TESTER"), 1);
    at(11, 30, 15, 0);
    EXPECT_EQ(logOn("TESTER"), 2);
    at(18, 5, 9, 60);
    EXPECT_EQ(logOn("TESTER"), 3);
    // Separators go between entries, never after the last one; 18:05:09.60 rounds up to 18:05:10.
    EXPECT_EQ(fileBytes("activity.log"),
              "12-12-2026 TESTER Logged On  at 10:00:00\r\n"
              "-=-=-=-\r\n"
              "12-12-2026 TESTER Logged On  at 11:30:15\r\n"
              "-=-=-=-\r\n"
              "12-12-2026 TESTER Logged On  at 18:05:10\r\n");
}

TEST_F(LogonLog, FileOfAnEarlierDayIsReplaced) {
    // In every case the file is replaced: none of these starts with a line dated today, even
    // "separator first", whose second line is.
    const struct { const char* name; std::string before; } cases[] = {
        {"yesterday's visits", "12-11-2026 TESTER Logged On  at 23:00:00\r\n-=-=-=-\r\n"
                               "12-11-2026 TESTER Logged On  at 23:30:00\r\n"},
        {"empty file", ""},
        {"separator first", "-=-=-=-\r\n12-12-2026 TESTER Logged On  at 09:00:00\r\n"},
        {"short first line", "12-12\r\n"},
        {"no line break at all", "garbage without an end"},
        {"binary", std::string("\0\xFF\x1A\r\n\n\n", 7)},
    };
    for (const auto& c : cases) {
        writeFile("activity.log", c.before);
        EXPECT_EQ(logOn("TESTER"), 1) << c.name;
        EXPECT_EQ(fileBytes("activity.log"), "12-12-2026 TESTER Logged On  at 10:00:00\r\n") << c.name;
    }
}

TEST_F(LogonLog, MidnightBetweenTwoVisitsStartsANewFile) {
    at(23, 59, 50, 0);
    EXPECT_EQ(logOn("TESTER"), 1);
    EXPECT_EQ(logOn("OTHER"), 1);
    EXPECT_EQ(logOn("TESTER"), 2);
    // 23:59:50 plus 20 s rolls the day from 12 to 13.
    clock.advanceMs(20'000);  // 00:00:10 of the next day
    EXPECT_EQ(logOn("TESTER"), 1);
    EXPECT_EQ(fileBytes("activity.log"), "12-13-2026 TESTER Logged On  at 00:00:10\r\n");
}

TEST_F(LogonLog, AClockPutBackAcrossMidnightKeepsTheLaterDaysVisits) {
    at(0, 0, 10, 0);
    clock.t.day = 13;
    EXPECT_EQ(logOn("TESTER"), 1);
    EXPECT_EQ(logOn("TESTER"), 2);
    at(23, 59, 58, 0);  // the clock stepped back to the evening before
    clock.t.day = 12;
    // Both earlier visits carry 00:00:10 because the clock was not moved between them.
    EXPECT_EQ(logOn("TESTER"), 3) << "a daily limit must still see the two visits";
    EXPECT_EQ(fileBytes("activity.log"),
              "12-13-2026 TESTER Logged On  at 00:00:10\r\n"
              "-=-=-=-\r\n"
              "12-13-2026 TESTER Logged On  at 00:00:10\r\n"
              "-=-=-=-\r\n"
              "12-12-2026 TESTER Logged On  at 23:59:58\r\n");
    // The clock going back is reported once in the error log, and the file is kept rather than
    // replaced.
    ASSERT_EQ(errorLog.lines.size(), 1u);
    EXPECT_NE(errorLog.lines[0].find("activity.log is dated 12-13-2026, later than today (12-12-2026): the clock "
                                     "went back; its log-ons are kept and counted"),
              std::string::npos)
        << errorLog.lines[0];
    // A year back is a date going backwards too; a day after the file's starts afresh.
    clock.t.year = 2025;
    EXPECT_EQ(logOn("TESTER"), 4);
    clock.t = {2026, 12, 14, 8, 0, 0, 0};
    EXPECT_EQ(logOn("TESTER"), 1);
}

TEST_F(LogonLog, CountsOnlyLogOnLinesOfExactlyThatName) {
    // name visiting, expected count
    const struct { const char* name; int16_t count; } visits[] = {
        {"TESTER", 1},     {"TESTER TWO", 1}, {"TESTER TWO", 2}, {"TESTER", 2}, {"tester", 1},
        {"TEST", 1},       {"ESTER", 1},      {"TESTER TWO", 3}, {"TESTER", 3}, {"Logged On", 1},
        {"TESTER ", 1},    {"", 1},           {"TESTER", 4},
    };
    for (const auto& v : visits) EXPECT_EQ(logOn(v.name), v.count) << "'" << v.name << "'";
}

TEST_F(LogonLog, OddLinesNeverCountAndACutLastLineIsEnded) {
    // Only the first line and the LF-ended 09:30:00 line have the exact shape; the extra text, the
    // short time, the single space and the bare name are not counted, nor are the 100000 x bytes.
    writeFile("activity.log",
              "12-12-2026 TESTER Logged On  at 09:00:00\r\n"
              "12-12-2026 TESTER Logged On  at 09:00:00 and more\r\n"
              "12-12-2026 TESTER Logged On  at 09:00\r\n"
              "12-12-2026 TESTER Logged On at 09:00:00\r\n"
              "TESTER\r\n"
              "12-12-2026 TESTER Logged On  at 09:30:00\n" +
                  std::string(100000, 'x') + "\r\n"
              "12-12-2026 TESTER Logged On  at 09:4");
    EXPECT_EQ(logOn("TESTER"), 3) << "the two whole log-on lines and this visit";
    const std::string after = fileBytes("activity.log");
    const std::string tail =
        "12-12-2026 TESTER Logged On  at 09:4\r\n-=-=-=-\r\n12-12-2026 TESTER Logged On  at 10:00:00\r\n";
    // Makes sure the file is longer than the tail before the substr below.
    ASSERT_GT(after.size(), tail.size());
    EXPECT_EQ(after.substr(after.size() - tail.size()), tail);
}

TEST_F(LogonLog, FileThatCannotBeWrittenGoesToTheErrorTrap) {
    // A directory stands at the file's path, so the log cannot be written.
    ASSERT_EQ(mkdir((dir + "/activity.log").c_str(), 0755), 0);
    int16_t count = 0;
    EXPECT_THROW(LOGONLOG("activity.log", "TESTER", count), DoorFailure);
}
