// The drop file readers, line by line, into the caller record.
#include <sys/stat.h>

#include <map>

#include "driver/serial.h"
#include "setup_fixture.h"

namespace {
using Changes = std::map<int, std::string>;

std::vector<std::string> withChanges(std::vector<std::string> lines, const Changes& changes, size_t count) {
    for (const auto& [n, text] : changes) lines[n - 1] = text;
    lines.resize(count);
    return lines;
}

std::vector<std::string> doorSys() {
    std::vector<std::string> l = {
        "COM2:", "2400", "8", "3", "N", "Y", "Y", "Y", "Y", "John Doe", "Springfield, IL", "217-555-0101",
        "217-555-0102", std::string("SECRET  \0", 9), "110", "42", "11/30/26", "3600", "60", "GR", "24", "Y",
        "Y", "1,2,3", "12/31/27", "0", "0", "7", "9", "0", "0", "0", "0", "0", "Jane Sysop"};
    while (l.size() < 52) l.push_back(l.size() + 1 == 40 ? "Y" : "0");
    return l;
}

std::vector<std::string> dorinfo() {
    return {"MOSS BBS", "JANE", "SYSOP", "  COM2", "2400 BAUD,N,8,1", "0", " john", "doe ", "Springfield, IL",
            "1", "50", "45", "extra line"};
}

std::vector<std::string> sfdoors() {
    std::vector<std::string> l = {"17", " john doe ", "Pass1", "JOHN", "2400", "1", "50", "x", "x", "true"};
    while (l.size() < 30) l.push_back("x");
    l.push_back("21755501");
    l.push_back("Springfield, IL");
    return l;
}

std::vector<std::string> callinfo() {
    std::vector<std::string> l = {" John Doe ", "0", "Springfield, IL", "x", "45", " color "};
    while (l.size() < 28) l.push_back("x");
    l.push_back("  COM1");
    l.push_back("x");
    l.push_back("x");
    return l;
}

std::vector<std::string> door32() {
    return {"2", "7", "38400", "Moss BBS 1.0", "12", " John Doe ", "JD", "110", "45", "1", "3"};
}

class DropFiles : public SetupTest {
protected:
    void SetUp() override {
        SetupTest::SetUp();
        caller = CallerRecord{};
        config.dropPath = dir;
        kit.localMode = 1;  // as READCONFIG leaves it
    }
    void write(const std::string& name, const std::vector<std::string>& lines) {
        config.dropFileName = name;
        writeFile(name, dosLines(lines));
    }
};
}  // namespace

TEST_F(DropFiles, DoorSysFillsTheRecord) {
    write("DOOR.SYS", doorSys());
    caller.sysopName = "From Config";
    ASSERT_EQ(READDOORSYS(), 0);
    EXPECT_EQ(caller.comPort, 2);
    EXPECT_EQ(caller.connectRate, 2400);
    EXPECT_EQ(caller.nodeNumber, 3);
    EXPECT_EQ(caller.portRate, 2400);
    EXPECT_EQ(caller.pageBell, 1);
    EXPECT_EQ(caller.userName, "John Doe");
    EXPECT_EQ(caller.city, "Springfield, IL");
    EXPECT_EQ(caller.homePhone, "217-555-0101");
    EXPECT_EQ(caller.businessPhone, "217-555-0102");
    EXPECT_EQ(caller.userPass, "SECRET");
    EXPECT_EQ(caller.securityLevel, 110);
    EXPECT_EQ(caller.timesOn, 42);
    EXPECT_EQ(caller.lastCallDate, "11/30/26");
    EXPECT_EQ(caller.minutesAllowed, 60);
    EXPECT_EQ(caller.ansiMode, 1);
    EXPECT_EQ(caller.pageLength, 24);
    EXPECT_EQ(caller.expertMode, 1);
    EXPECT_EQ(caller.subscriptionDate, "12/31/27");
    EXPECT_EQ(caller.uploads, 7);
    EXPECT_EQ(caller.downloads, 9);
    EXPECT_EQ(caller.sysopName, "Jane Sysop");
    EXPECT_EQ(kit.localMode, 0);
}

TEST_F(DropFiles, DoorSysVariants) {
    const struct {
        const char* what;
        Changes changes;
        size_t count;
        int32_t connectRate, portRate;
        int16_t ansiMode, expertMode, nodeNumber, localMode;
    } cases[] = {
        {"DTE N", {{5, "N"}}, 52, 2400, 2400, 1, 1, 3, 0},
        {"DTE Y", {{5, "Y"}}, 52, 2400, 19200, 1, 1, 3, 0},
        {"DTE 38400", {{5, "38400"}}, 52, 2400, 38400, 1, 1, 3, 0},
        {"whole-line comparisons", {{20, "gr"}, {22, "YES"}}, 52, 2400, 2400, 0, 0, 3, 0},
        {"exactly 35 lines", {}, 35, 2400, 2400, 1, 1, 3, 0},
        {"40 lines, no record locking", {{40, "N"}}, 40, 2400, 2400, 1, 1, 0, 0},
        {"COM0: is local", {{1, "COM0:"}}, 52, 2400, 2400, 1, 1, 3, 1},
        {"letters for numbers", {{2, "fast"}, {4, "one"}}, 52, 0, 0, 1, 1, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        caller = CallerRecord{};
        write("DOOR.SYS", withChanges(doorSys(), c.changes, c.count));
        ASSERT_EQ(READDOORSYS(), 0);
        EXPECT_EQ(caller.connectRate, c.connectRate);
        EXPECT_EQ(caller.portRate, c.portRate);
        EXPECT_EQ(caller.ansiMode, c.ansiMode);
        EXPECT_EQ(caller.expertMode, c.expertMode);
        EXPECT_EQ(caller.nodeNumber, c.nodeNumber);
        EXPECT_EQ(kit.localMode, c.localMode);
        EXPECT_EQ(caller.sysopName, "Jane Sysop");
    }
}

TEST_F(DropFiles, DoorSysAsLinuxBbsesWriteIt) {
    // Lower-case name, LF line ends, an end-of-file byte, and a locked rate it does not obey.
    config.lockedRate = 19200;
    std::string lf;
    for (const std::string& l : doorSys()) lf += l + "\n";
    writeFile("door.sys", lf + "\x1A");
    config.dropFileName = "DOOR.SYS";
    ASSERT_EQ(READDOORSYS(), 0);
    EXPECT_EQ(caller.userName, "John Doe");
    EXPECT_EQ(caller.portRate, 2400);
    EXPECT_EQ(caller.connectRate, 2400);
    EXPECT_EQ(caller.sysopName, "Jane Sysop");
}

TEST_F(DropFiles, ShortFilesEndInTheErrorTrap) {
    const struct {
        const char* name;
        std::vector<std::string> lines;
        int16_t (*reader)();
    } cases[] = {
        {"DOOR.SYS", withChanges(doorSys(), {}, 34), &READDOORSYS},
        {"DORINFO1.DEF", withChanges(dorinfo(), {}, 11), &READDORINFO},
        {"SFDOORS.DAT", withChanges(sfdoors(), {}, 31), &READSFDOORS},
        {"CALLINFO.BBS", withChanges(callinfo(), {}, 30), &READCALLINFO},
        {"DOOR32.SYS", withChanges(door32(), {}, 10), &READDOOR32},
        {"DOOR32.SYS", {}, &READDOOR32},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        write(c.name, c.lines);
        EXPECT_EQ(failureOf(c.reader), failure::pastEnd);
    }
}

TEST_F(DropFiles, MissingOrUnreadableFilesAnswerOne) {
    config.dropFileName = "DORINFO1.DEF";
    EXPECT_EQ(READDOORSYS(), 1);
    EXPECT_EQ(READDORINFO(), 1);
    EXPECT_EQ(READSFDOORS(), 1);
    EXPECT_EQ(READCALLINFO(), 1);
    EXPECT_EQ(READDOOR32(), 1);
    // A directory, and a pipe that nobody writes to: neither is read, nothing hangs.
    ASSERT_EQ(mkdir((dir + "/DOOR.SYS").c_str(), 0755), 0);
    EXPECT_EQ(READDOORSYS(), 1);
    ASSERT_EQ(mkfifo((dir + "/DORINFO1.DEF").c_str(), 0644), 0);
    EXPECT_EQ(READDORINFO(), 1);
}

TEST_F(DropFiles, ANumberTooLargeIsRefusedNamingTheLineAndFile) {
    const struct {
        const char* name;
        std::vector<std::string> lines;
        int16_t (*reader)();
        const char* message;
    } cases[] = {
        {"DOOR.SYS", withChanges(doorSys(), {{19, "99999"}}, 52), &READDOORSYS,
         "Line 19 of DOOR.SYS is Invalid. Number Out of Range."},
        {"DOOR.SYS", withChanges(doorSys(), {{2, "9999999999"}}, 52), &READDOORSYS,
         "Line 2 of DOOR.SYS is Invalid. Number Out of Range."},
        {"DORINFO1.DEF", withChanges(dorinfo(), {{5, "9999999999 BAUD"}}, 12), &READDORINFO,
         "Line 5 of DORINFO1.DEF is Invalid. Number Out of Range."},
        {"SFDOORS.DAT", withChanges(sfdoors(), {{7, "-40000"}}, 32), &READSFDOORS,
         "Line 7 of SFDOORS.DAT is Invalid. Number Out of Range."},
        {"callinfo.bbs", withChanges(callinfo(), {{5, "1E10"}}, 31), &READCALLINFO,
         "Line 5 of callinfo.bbs is Invalid. Number Out of Range."},
        {"DOOR32.SYS", withChanges(door32(), {{11, "70000"}}, 11), &READDOOR32,
         "Line 11 of DOOR32.SYS is Invalid. Number Out of Range."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        screen().reset();
        errorLog.lines.clear();
        write(c.name, c.lines);
        EXPECT_NE(endingScreen(c.reader).find(c.message), std::string::npos);
        // The error log names the file where the sysop finds it.
        ASSERT_EQ(errorLog.lines.size(), 1u);
        EXPECT_NE(errorLog.lines[0].find(dir + "/" + c.name + ": " + c.message), std::string::npos)
            << errorLog.lines[0];
    }
}

TEST_F(DropFiles, DorinfoFillsTheRecordAndTheCommonValues) {
    write("dorinfo1.def", dorinfo());
    config.dropFileName = "DORINFO1.DEF";  // found in either case
    caller.securityLevel = 5;
    ASSERT_EQ(READDORINFO(), 0);
    EXPECT_EQ(caller.comPort, 2);
    EXPECT_EQ(caller.connectRate, 2400);
    EXPECT_EQ(caller.portRate, 2400);
    EXPECT_EQ(caller.userName, "JOHN DOE");
    EXPECT_EQ(caller.city, "Springfield, IL");
    EXPECT_EQ(caller.ansiMode, 1);
    EXPECT_EQ(caller.securityLevel, 5);  // line 11 is not used
    EXPECT_EQ(caller.minutesAllowed, 45);
    EXPECT_EQ(caller.businessPhone, kPlaceholderPhone);
    EXPECT_EQ(caller.homePhone, "000-000-0000");
    EXPECT_EQ(caller.userPass, "marigold");
    EXPECT_EQ(caller.timesOn, 0);
    EXPECT_EQ(caller.pageLength, 22);
    EXPECT_EQ(kit.localMode, 0);
}

TEST_F(DropFiles, DorinfoVariants) {
    const struct {
        const char* what;
        Changes changes;
        int32_t lockedRate;
        int32_t rate;
        int16_t ansiMode, localMode;
        const char* name;
    } cases[] = {
        {"locked rate", {}, 19200, 19200, 1, 0, "JOHN DOE"},
        {"baud in lower case", {{5, "9600 baud,N,8,1"}}, 0, 9600, 1, 0, "JOHN DOE"},
        {"no BAUD word", {{5, "38400"}}, 0, 38400, 1, 0, "JOHN DOE"},
        {"COM0 is local", {{4, "COM0"}}, 0, 2400, 1, 1, "JOHN DOE"},
        {"no graphics", {{10, "0"}}, 0, 2400, 0, 0, "JOHN DOE"},
        {"no last name", {{8, ""}}, 0, 2400, 1, 0, "JOHN"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        caller = CallerRecord{};
        config.lockedRate = c.lockedRate;
        write("DORINFO1.DEF", withChanges(dorinfo(), c.changes, 12));
        ASSERT_EQ(READDORINFO(), 0);
        EXPECT_EQ(caller.connectRate, c.rate);
        EXPECT_EQ(caller.portRate, c.rate);
        EXPECT_EQ(caller.ansiMode, c.ansiMode);
        EXPECT_EQ(kit.localMode, c.localMode);
        EXPECT_EQ(caller.userName, c.name);
    }
}

TEST_F(DropFiles, SfdoorsFillsTheRecord) {
    write("SFDOORS.DAT", sfdoors());
    ASSERT_EQ(READSFDOORS(), 0);
    EXPECT_EQ(caller.userName, "JOHN DOE");
    EXPECT_EQ(caller.userPass, "Pass1");
    EXPECT_EQ(caller.connectRate, 2400);
    EXPECT_EQ(caller.portRate, 2400);
    EXPECT_EQ(caller.comPort, 1);
    EXPECT_EQ(caller.minutesAllowed, 50);
    EXPECT_EQ(caller.ansiMode, 1);
    EXPECT_EQ(caller.homePhone, "217555010000");  // eight characters and four zeros
    EXPECT_EQ(caller.city, "Springfield, IL");
    EXPECT_EQ(caller.businessPhone, kPlaceholderPhone);
    EXPECT_EQ(caller.pageLength, 22);
    EXPECT_EQ(kit.localMode, 0);

    // Rate 0 is a local call, whatever port line 6 names; a long telephone is cut at 12.
    caller = CallerRecord{};
    write("SFDOORS.DAT", withChanges(sfdoors(), {{5, "0"}, {10, "FALSE"}, {31, "+1 217 555 0101 x"}}, 32));
    ASSERT_EQ(READSFDOORS(), 0);
    EXPECT_EQ(kit.localMode, 1);
    EXPECT_EQ(caller.comPort, 1);
    EXPECT_EQ(caller.connectRate, 0);
    EXPECT_EQ(caller.ansiMode, 0);
    EXPECT_EQ(caller.homePhone, "+1 217 555 0");
}

TEST_F(DropFiles, CallinfoSpeedCodes) {
    const struct {
        const char* code;
        int32_t rate;
        int16_t localMode;
    } cases[] = {{"1", 300, 0},    {"2", 1200, 0},  {"0", 2400, 0}, {"3", 9600, 0}, {"4", 19200, 0},
                 {"6", 38400, 0},  {"7", 57600, 0}, {"5", 0, 1},    {"9", 0, 0},    {"-1", 0, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        caller = CallerRecord{};
        kit.localMode = 1;
        write("CALLINFO.BBS", withChanges(callinfo(), {{2, c.code}}, 31));
        ASSERT_EQ(READCALLINFO(), 0);
        EXPECT_EQ(caller.connectRate, c.rate);
        EXPECT_EQ(caller.portRate, c.rate);
        EXPECT_EQ(kit.localMode, c.localMode);
    }
    EXPECT_EQ(caller.userName, "John Doe");
    EXPECT_EQ(caller.city, "Springfield, IL");
    EXPECT_EQ(caller.minutesAllowed, 45);
    EXPECT_EQ(caller.ansiMode, 1);
    EXPECT_EQ(caller.comPort, 1);
    EXPECT_EQ(caller.homePhone, "000-000-0000");
    EXPECT_EQ(caller.userPass, "marigold");
    EXPECT_EQ(caller.pageLength, 22);

    write("CALLINFO.BBS", withChanges(callinfo(), {{6, "MONO"}}, 31));
    config.lockedRate = 38400;
    ASSERT_EQ(READCALLINFO(), 0);
    EXPECT_EQ(caller.ansiMode, 0);
    EXPECT_EQ(caller.portRate, 38400);
}

TEST_F(DropFiles, Door32CommTypesAndHandles) {
    const struct {
        const char* what;
        Changes changes;
        int16_t localMode, comPort;
        int32_t commHandle;
    } cases[] = {
        {"local", {{1, "0"}}, 1, 0, 0},
        {"serial handle", {{1, "1"}, {2, "5"}}, 0, 3, 5},
        {"telnet socket", {}, 0, 3, 7},
        {"socket handle -1", {{2, "-1"}}, 0, 3, -1},
        {"socket handle 0", {{2, "0"}}, 0, 3, 0},
        {"node 0 still has a port", {{11, "0"}}, 0, 1, 7},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        caller = CallerRecord{};
        write("door32.sys", withChanges(door32(), c.changes, 11));
        ASSERT_EQ(READDOOR32(), 0);
        EXPECT_EQ(kit.localMode, c.localMode);
        EXPECT_EQ(caller.comPort, c.comPort);
        EXPECT_EQ(caller.commHandle, c.commHandle);
        EXPECT_EQ(caller.userName, "John Doe");
        EXPECT_EQ(caller.connectRate, 38400);
        EXPECT_EQ(caller.securityLevel, 110);
        EXPECT_EQ(caller.minutesAllowed, 45);
        EXPECT_EQ(caller.ansiMode, 1);
        EXPECT_EQ(caller.pageLength, 22);
        EXPECT_EQ(caller.businessPhone, kPlaceholderPhone);
    }
}

TEST_F(DropFiles, Door32EmulationLockedRateAndBadCommType) {
    const struct {
        const char* emulation;
        int16_t ansiMode;
    } emulations[] = {{"0", 0}, {"1", 1}, {"2", 1}, {"3", 1}, {"4", 1}};
    config.lockedRate = 57600;
    for (const auto& e : emulations) {
        SCOPED_TRACE(e.emulation);
        write("DOOR32.SYS", withChanges(door32(), {{1, "0"}, {10, e.emulation}}, 11));
        ASSERT_EQ(READDOOR32(), 0);
        EXPECT_EQ(caller.ansiMode, e.ansiMode);
        EXPECT_EQ(caller.connectRate, 57600);
        EXPECT_EQ(caller.portRate, 57600);
    }
    write("DOOR32.SYS", withChanges(door32(), {{1, "3"}}, 11));
    EXPECT_NE(endingScreen(&READDOOR32).find("Line 1 of DOOR32.SYS is Invalid. Need Comm Type 0, 1 or 2."),
              std::string::npos);
}

TEST_F(DropFiles, TheShippedSamplesRead) {
    config.dropPath = MOSSCARD_DATA_DIR "/samples";
    const struct {
        const char* name;
        int16_t (*reader)();
        const char* userName;
        int32_t portRate;
    } cases[] = {
        {"DOOR.SYS", &READDOORSYS, "JOHN DOE", 38400},   {"DORINFO1.DEF", &READDORINFO, "JOHN DOE", 38400},
        {"SFDOORS.DAT", &READSFDOORS, "JOHN DOE", 38400}, {"CALLINFO.BBS", &READCALLINFO, "JOHN DOE", 38400},
        {"DOOR32.SYS", &READDOOR32, "John Doe", 38400},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        caller = CallerRecord{};
        config.dropFileName = c.name;
        EXPECT_EQ(dropTypeOf(c.name) == droptype::doorSys, c.reader == &READDOORSYS);
        ASSERT_EQ(c.reader(), 0);
        EXPECT_EQ(caller.userName, c.userName);
        EXPECT_EQ(caller.portRate, c.portRate);
        EXPECT_EQ(caller.minutesAllowed, 60);
        EXPECT_EQ(kit.localMode, 0);
    }
}
