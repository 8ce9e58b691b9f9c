// The door set-up in its order: drop file or local log-in, seed, the caller's line, status lines.
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "driver/serial.h"
#include "host/machine.h"
#include "host/watch_protocol.h"
#include "host/watch_server.h"
#include "setup_fixture.h"

namespace {
int logins = 0;
// Stands in for the log-in screen above the kit: the sysop "types" a name.
void fakeLogin() {
    ++logins;
    kit.localMode = 1;
    caller.comPort = 0;
    caller.userName = "TYPED NAME";
}

std::vector<std::string> doorSys(const std::string& port) {
    std::vector<std::string> l = {port, "2400", "8", "1", "N", "Y", "Y", "Y", "Y", "FILE NAME"};
    while (l.size() < 34) l.push_back("0");
    l.push_back("Jane Sysop");
    return l;
}

class StartDoor : public SetupTest {
protected:
    void SetUp() override {
        SetupTest::SetUp();
        logins = 0;
        // No serial device is ever opened by these tests.
        setenv("MOSSCARD_COM1", (dir + "/no-such-tty").c_str(), 1);
        config.dropPath = dir;
        kit.localMode = 1;  // READCONFIG leaves it so
    }
    void TearDown() override {
        COMCLOSE();
        unsetenv("MOSSCARD_COM1");
        SetupTest::TearDown();
    }
    void useDropFile(const std::string& name, const std::vector<std::string>& lines) {
        config.dropFileName = name;
        config.dropType = dropTypeOf(name);
        writeFile(name, dosLines(lines));
    }
};
}  // namespace

TEST_F(StartDoor, AMissingDropFileGivesTheThreeTexts) {
    // The file is named as the sysop finds it on Linux, with the system's reason.
    ASSERT_EQ(mkdir((dir + "/DOOR32.SYS").c_str(), 0755), 0);
    const struct {
        std::string path;
        const char* file;
        std::string shown;
    } cases[] = {
        {"d:\\bbs\\node1", "DOOR.SYS", "Could Not Read /bbs/node1/DOOR.SYS: No such file or directory"},
        {"d:\\bbs\\node1", "dorinfo1.def", "Could Not Read /bbs/node1/dorinfo1.def: No such file or directory"},
        {"/srv/bbs/Node1", "DOOR.SYS", "Could Not Read /srv/bbs/Node1/DOOR.SYS: No such file or directory"},
        {".", "door32.sys", "Could Not Read " + dir + "/DOOR32.SYS: not a regular file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shown);
        screen().reset();
        errorLog.lines.clear();
        config.dropPath = c.path;
        config.dropFileName = c.file;
        config.dropType = dropTypeOf(c.file);
        const std::string shown = endingScreen([] { STARTDOOR("", &fakeLogin); });
        const size_t at = shown.find("ERROR - " + c.shown);
        ASSERT_NE(at, std::string::npos) << shown;
        ASSERT_EQ(errorLog.lines.size(), 1u);
        EXPECT_EQ(errorLog.lines[0].substr(errorLog.lines[0].find(": ") + 2), c.shown);
        const size_t check = shown.find("Check your configuration file.", at);
        ASSERT_NE(check, std::string::npos);
        EXPECT_NE(shown.find("To play locally type:   mosscard LOCAL", check), std::string::npos);
        EXPECT_EQ(logins, 0);
    }
}

TEST_F(StartDoor, LocalInAnyCaseAnywhereSkipsTheDropFile) {
    useDropFile("DOOR.SYS", doorSys("COM1:"));
    for (const char* line : {"LOCAL", "local", "MCARD2.CNF Local", "xLoCaLx"}) {
        SCOPED_TRACE(line);
        logins = 0;
        caller = CallerRecord{};
        STARTDOOR(line, &fakeLogin);
        EXPECT_EQ(logins, 1);
        EXPECT_EQ(caller.userName, "TYPED NAME");
        EXPECT_EQ(caller.sysopName, "");  // the drop file was not read
        EXPECT_EQ(port.open, 0);
    }
}

// A node whose window cannot be opened plays on, touches what holds the name, and logs why.
TEST_F(StartDoor, ANodeWithoutItsSysopsWindowPlaysOnAndLogsWhy) {
    useDropFile("DOOR.SYS", doorSys("COM0:"));
    const std::string name = host::watchSocketName(1);  // the node DOOR.SYS names
    writeFile(name, "the sysop's notes");
    host::WatchServer watch;
    host::machine.watch = &watch;
    STARTDOOR("", &fakeLogin);
    host::machine.watch = nullptr;
    ASSERT_EQ(caller.nodeNumber, 1);
    EXPECT_EQ(watch.pollFd(), -1);
    ASSERT_EQ(errorLog.lines.size(), 1u);
    EXPECT_NE(errorLog.lines[0].find("no sysop's window for this node: " + dir + "/" + name + ": File exists"),
              std::string::npos) << errorLog.lines[0];
    struct stat st{};
    ASSERT_EQ(lstat(name.c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
}

TEST_F(StartDoor, ComZeroReadsTheFileThenLogsInLocally) {
    useDropFile("DOOR.SYS", doorSys("COM0:"));
    STARTDOOR("", &fakeLogin);
    EXPECT_EQ(logins, 1);
    EXPECT_EQ(caller.userName, "TYPED NAME");
    EXPECT_EQ(caller.sysopName, "Jane Sysop");
    EXPECT_EQ(kit.localMode, 1);
    EXPECT_EQ(port.open, 0);
}

TEST_F(StartDoor, ANameFromTheDropFileCarriesNoBytesATerminalActsOn) {
    // ESC sequences, BEL, ENQ (which makes a terminal answer back), the shifts and CAN are made
    // '?'; the card suits and arrows of code page 437 are glyphs and stay. (SUB ends a DOS file.)
    useDropFile("DOOR32.SYS", {"0", "0", "0", "Moss BBS", "1",
                               "Evil\x1b[2J\x1b[5;1HName\a\x05\x0e\x0f\x18\t\x7f\x03\x06\x18\x19 Jr", "x",
                               "10", "60", "1", "1"});
    STARTDOOR("", &fakeLogin);
    EXPECT_EQ(logins, 0);
    EXPECT_EQ(caller.userName, "Evil?[2J?[5;1HName???????\x03\x06?\x19 Jr");
}

TEST_F(StartDoor, FlowControlDelAndTheC1ControlsAVtTerminalActsOnAreMadeQuestionMarks) {
    // XON/XOFF stop and start a serial line's output; DEL and the C1 controls that move the
    // cursor, shift or open a sequence or string (CSI, OSC, DCS ...) act on an 8-bit VT
    // terminal. The rest of 0x80-0x9F and the low glyphs are code page 437 letters and pictures.
    const struct {
        std::string name, read;
    } cases[] = {
        {"X\x11Y\x13Z", "X?Y?Z"},
        {"DEL\x7F", "DEL?"},
        {"\x9B" "2J\x9D" "0;t\x07", "?2J?0;t?"},
        {"\x84\x85\x88\x8D\x8E\x8F\x90\x98\x9E\x9F", "??????????"},
        {"M\x9A" "LLER \x80\x81\x82\x83\x86\x87\x89\x8A\x8B\x8C\x91\x97\x99\x9C", "M\x9A" "LLER \x80\x81\x82\x83\x86\x87\x89\x8A\x8B\x8C\x91\x97\x99\x9C"},
        {"LOVE \x03 \x04\x05\x06", "LOVE \x03 \x04?\x06"},
    };
    for (const auto& c : cases) {
        useDropFile("DOOR32.SYS", {"0", "0", "0", "Moss BBS", "1", c.name, "x", "10", "60", "1", "1"});
        STARTDOOR("", &fakeLogin);
        EXPECT_EQ(caller.userName, c.read) << c.read;
    }
}

TEST_F(StartDoor, ALineHandedOverOnTheCommandLineCarriesTheCallerWhateverThePortSays) {
    int fds[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0);
    LineGiven given;  // --socket FD
    given.kind = LineGiven::Kind::Socket;
    given.fd = fds[0];
    config.interfaceType = 1;  // DIGIBOARD on line 5 does not matter either
    useDropFile("DOOR.SYS", doorSys("COM0:"));
    STARTDOOR("", &fakeLogin, given);
    EXPECT_EQ(logins, 0);
    EXPECT_EQ(kit.localMode, 0);
    EXPECT_EQ(port.open, 1);
    EXPECT_EQ(caller.sysopName, "Jane Sysop") << "the drop file still describes the call";
    COMCLOSE();
    close(fds[1]);
}

TEST_F(StartDoor, LocalDropFilesThatNeedNoLogIn) {
    // SFDOORS.DAT at rate 0 names port 1 and DOOR32.SYS comm type 0: both local, name from file.
    std::vector<std::string> sf = {"1", "john doe", "pw", "JOHN", "0", "1", "30"};
    while (sf.size() < 32) sf.push_back("x");
    useDropFile("SFDOORS.DAT", sf);
    STARTDOOR("", &fakeLogin);
    EXPECT_EQ(logins, 0);
    EXPECT_EQ(kit.localMode, 1);
    EXPECT_EQ(caller.userName, "JOHN DOE");
    EXPECT_EQ(port.open, 0);

    caller = CallerRecord{};
    useDropFile("DOOR32.SYS", {"0", "0", "0", "BBS", "1", "Jane Local", "JL", "100", "30", "1", "1"});
    STARTDOOR("", &fakeLogin);
    EXPECT_EQ(logins, 0);
    EXPECT_EQ(kit.localMode, 1);
    EXPECT_EQ(caller.userName, "Jane Local");
}

TEST_F(StartDoor, ALineThatCannotBeOpenedEndsTheCallSayingWhy) {
    const struct {
        const char* what;
        int16_t interfaceType;
        int16_t channel;
        const char* dropFile;
        std::vector<std::string> lines;
        std::string why;
    } cases[] = {
        {"no such device for COM1", 0, 0, "DOOR.SYS", doorSys("COM1:"), dir + "/no-such-tty: No such file or directory"},
        {"no such device for DIGIBOARD channel 3", 1, 3, "DOOR.SYS", doorSys("COM1:"),
         dir + "/no-digi-3: No such file or directory"},
        {"an INT14/EBIOS channel that is no open descriptor", 2, 999, "DOOR.SYS", doorSys("COM1:"),
         "INT14/EBIOS channel 999 is not an open descriptor."},
        {"a DOOR32.SYS handle of -1", 0, 0, "DOOR32.SYS",
         {"2", "-1", "38400", "BBS", "1", "John Doe", "JD", "100", "30", "1", "2"},
         "DOOR32.SYS comm handle -1 is not an open descriptor. A BBS that runs the door on standard input and "
         "output starts it with --stdio."},
    };
    setenv("MOSSCARD_DIGIBOARD", (dir + "/no-digi-%d").c_str(), 1);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        screen().reset();
        config.interfaceType = c.interfaceType;
        config.channel = c.channel;
        useDropFile(c.dropFile, c.lines);
        const std::string shown = endingScreen([] { STARTDOOR("", &fakeLogin); });
        const size_t at = shown.find("Could Not Initialize Communications Port");
        ASSERT_NE(at, std::string::npos);
        EXPECT_NE(shown.find(c.why, at), std::string::npos) << shown;
        EXPECT_EQ(kit.localMode, 1);
        EXPECT_EQ(logins, 0);
    }
    unsetenv("MOSSCARD_DIGIBOARD");
}

TEST_F(StartDoor, Door32HandsItsSocketToTheCallersLine) {
    int fds[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0);
    useDropFile("DOOR32.SYS", {"2", std::to_string(fds[0]), "38400", "BBS", "1", "John Doe", "JD", "100", "30",
                               "1", "2"});
    config.comIrq = 5;
    config.comBase = 0x3E8;
    STARTDOOR("MCARD01.CNF", &fakeLogin);
    EXPECT_EQ(logins, 0);
    EXPECT_EQ(kit.localMode, 0);
    ASSERT_EQ(port.open, 1);
    EXPECT_EQ(config.comIrq, 0);  // below COM3 the standard addresses are used
    EXPECT_EQ(config.comBase, 0);
    EXPECT_NE(row(24).find("John Doe"), std::string::npos);  // the status lines are drawn
    COMFLUSH();
    char buf[64] = {};
    ssize_t n = -1;
    do n = read(fds[1], buf, sizeof buf); while (n < 0 && errno == EINTR);
    EXPECT_EQ(std::string(buf, n > 0 ? static_cast<size_t>(n) : 0), "\x1b[2J");  // the first clear
    COMCLOSE();
    close(fds[1]);
}

TEST_F(StartDoor, ClockEntryTimeAndSeed) {
    clock.t = {2026, 12, 12, 10, 7, 30, 25};
    STARTDOOR("LOCAL", &fakeLogin);
    EXPECT_EQ(kit.entryClock, "10:07");
    EXPECT_EQ(kit.doorStart, steadySeconds());
    EXPECT_EQ(kit.lineCount, 0);
    EXPECT_EQ(kit.warnState, 0);
    // The seed is the date, the time and the seconds since midnight with their hundredths.
    int32_t drawn[5];
    for (int32_t& d : drawn) d = RANDOM1();
    SEEDRAND("12-12-202610:07:30 36450.25");
    for (int32_t d : drawn) EXPECT_EQ(RANDOM1(), d);
}

TEST_F(StartDoor, NodesStartedInTheSameHundredthDealDifferently) {
    auto firstDraws = [&](int16_t node) {
        startAfresh();
        config.dropPath = dir;
        kit.localMode = 1;
        clock.t = {2026, 12, 12, 10, 7, 30, 25};
        std::vector<std::string> lines = doorSys("COM0:");
        lines[3] = std::to_string(node);  // line 4: the node number
        useDropFile("DOOR.SYS", lines);
        STARTDOOR("", &fakeLogin);
        EXPECT_EQ(caller.nodeNumber, node);
        std::vector<int32_t> drawn(5);
        for (int32_t& d : drawn) d = RANDOM1();
        return drawn;
    };
    const std::vector<int32_t> one = firstDraws(1), two = firstDraws(2), three = firstDraws(3);
    EXPECT_NE(one, two);
    EXPECT_NE(two, three);
    EXPECT_NE(one, three);
    // Node 1 draws as designed; another node's seed is the designed one with its number after it.
    SEEDRAND("12-12-202610:07:30 36450.25");
    for (int32_t d : one) EXPECT_EQ(RANDOM1(), d);
    SEEDRAND("12-12-202610:07:30 36450.25 node 3");
    for (int32_t d : three) EXPECT_EQ(RANDOM1(), d);
}

TEST_F(StartDoor, OversizedTextsFromTheDropFileStayOnTheirRows) {
    // Names and places far longer than any field the screens give them.
    std::vector<std::string> lines = doorSys("COM0:");
    lines[9] = std::string(3000, 'N');
    lines[10] = std::string(3000, 'C');
    lines[16] = std::string(500, '9');
    useDropFile("DOOR.SYS", lines);
    STARTDOOR("", &fakeLogin);
    caller.userName = lines[9];  // the log-in would have replaced it
    for (int16_t layout : {0, 2, 4}) {
        SCOPED_TRACE(layout);
        STATUS(layout);
        for (int r = 1; r <= 23; ++r) EXPECT_EQ(row(r), std::string(80, ' ')) << "row " << r;
    }
}
