// The start-up choices: multitasker test, configuration file name, local log-in.
#include "door_fixture.h"
#include "doorkit/initdoor.h"
#include "present/login.h"

namespace {
// The title handed to LOCLOGIN is 19 bytes long, and the layout check reads exactly 19 cells
// starting at row 1, column 31.
const std::string kTitle = " \xFE MOSSCARD v1.0 \xFE ";
// The 30-byte name field on row 6; the expectations swap its first bytes for the typed name, so an
// 8-letter name like "JOHN DOE" is followed by kBar.substr(8).
const std::string kBar(30, '\xB1');

class Login : public DoorTest {
protected:
    void SetUp() override {
        DoorTest::SetUp();
        // Every test starts in local play, so keys queued before LOCLOGIN are read by its prompts
        // in order.
        playLocal();
    }
    // Rows and columns are 1-based, as on screen, and are shifted to 0-based indexes into the cell
    // grid.
    uint8_t attr(int r, int c) { return screen().cells[r - 1][c - 1].attr; }
    std::string cells(int r, int c, int n) { return row(r).substr(c - 1, n); }
    // Queues the text followed by Enter, the way a field is filled and closed.
    void typeLine(const std::string& text) {
        typeText(text);
        typeKey(bioskey::enter);
    }
};
}  // namespace

TEST_F(Login, DvcheckFindsNoMultitasker) {
    connectCaller();
    // The flag starts at 1 so the test can see DVCHECK clear it.
    int16_t flag = 1;
    EXPECT_EQ(DVCHECK(flag), 0);
    EXPECT_EQ(flag, 0);
    EXPECT_EQ(cells(1, 1, 19), "Not Using DesqView ");
    EXPECT_EQ(attr(1, 1), 0x0E);  // yellow
    EXPECT_EQ(screen().row, 1);    // the line was ended
    // Nothing reaches the connected caller: the message goes only to the local screen.
    EXPECT_EQ(received(), "");
}

TEST_F(Login, CnfnameFromTheCommandLine) {
    const struct {
        const char* commandLine;
        const char* name;
        bool invalid;
        const char* notice;  // on the sysop's screen and in the error log; "" for none
    } cases[] = {
        {"", "MCARD01.CNF", false, ""},
        {"LOCAL", "MCARD01.CNF", false, ""},
        {"MCARD2.CNF", "MCARD2.CNF", false, ""},
        {"C:\\DOORS\\MCARD2.CNF LOCAL", "MCARD2.CNF", false, ""},
        {"/srv/doors/mcard3.cnf local", "MCARD3.CNF", false, ""},
        {"MCARD2.CNF MCARD3.CNF", "MCARD2.CNF", false,
         "MCARD3.CNF is not used: configuration names contain MCARD; using MCARD2.CNF"},
        {"MCARD", "MCARD", true, ""},
        {"LOCAL MCARD2", "MCARD", true, ""},
        {"X.CNF MCARD2", "MCARD", true, "X.CNF is not used: configuration names contain MCARD; using MCARD"},
        {"node3.cnf", "MCARD01.CNF", false, "node3.cnf is not used: configuration names contain MCARD; using MCARD01.CNF"},
    };
    // Each case clears the screen and the error log first, so its notice check sees only its own
    // output.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.commandLine);
        screen().reset();
        errorLog.lines.clear();
        // The name starts as the base "MCARD" and is both returned and written back; for "X.CNF
        // MCARD2" it stays "MCARD", with X.CNF noted and MCARD2 reported invalid.
        std::string name = "MCARD";
        EXPECT_EQ(CNFNAME(name, c.commandLine), c.name);
        EXPECT_EQ(name, c.name);
        const bool reported = screenText().find("Invalid Configure File Specification") != std::string::npos;
        EXPECT_EQ(reported, c.invalid);
        const std::string notice = c.notice;
        if (notice.empty()) {
            // gtest streams the message only on failure, so lines[0] is read only when a line
            // exists.
            EXPECT_TRUE(errorLog.lines.empty()) << errorLog.lines[0];
        } else {
            EXPECT_NE(screenText().find(notice), std::string::npos) << screenText();
            // Guards the lines[0] read below; a failure here ends the whole test, not just this
            // case.
            ASSERT_EQ(errorLog.lines.size(), 1u);
            // The log line carries a prefix before ": ", so only the ending is compared.
            EXPECT_TRUE(errorLog.lines[0].ends_with(": " + notice)) << errorLog.lines[0];
        }
    }
}

TEST_F(Login, LocalLogInScreenAndFixedValues) {
    caller.sysopName = "Jane Sysop";
    typeLine("john doe");
    // A bare Enter answers "Is This Correct <Y/n>" with the default, yes.
    typeKey(bioskey::enter);
    LOCLOGIN(kTitle);

    EXPECT_EQ(caller.userName, "JOHN DOE");  // stored in capitals
    EXPECT_EQ(kit.localMode, 1);
    EXPECT_EQ(caller.comPort, 0);
    EXPECT_EQ(caller.connectRate, 2400);
    EXPECT_EQ(caller.portRate, 2400);
    EXPECT_EQ(caller.nodeNumber, 1);
    EXPECT_EQ(caller.pageBell, 1);
    EXPECT_EQ(caller.city, "MYPLACE, USA");
    EXPECT_EQ(caller.homePhone, kPlaceholderPhone);
    EXPECT_EQ(caller.businessPhone, kPlaceholderPhone);
    // Pins the placeholder's length at 12 characters.
    EXPECT_EQ(std::string(kPlaceholderPhone).size(), 12u);
    EXPECT_EQ(caller.userPass, "TULIP");
    EXPECT_EQ(caller.securityLevel, 110);
    EXPECT_EQ(caller.timesOn, 1);
    EXPECT_EQ(caller.lastCallDate, "04/08/92");
    EXPECT_EQ(caller.minutesAllowed, 60);
    EXPECT_EQ(caller.ansiMode, 1);
    EXPECT_EQ(caller.pageLength, 23);
    EXPECT_EQ(caller.expertMode, 1);
    EXPECT_EQ(caller.sysopName, "Jane Sysop");  // not one of its fields

    EXPECT_EQ(cells(1, 31, 19), kTitle);
    EXPECT_EQ(attr(1, 31), 0x71);  // blue on white
    EXPECT_EQ(cells(3, 27, 27), " \xFE PLAYING IN LOCAL MODE \xFE ");
    EXPECT_EQ(attr(3, 27), 0x5F);  // bright white on magenta
    EXPECT_EQ(cells(5, 20, 11), "\xDB\xDF\xDF\xDF\xDF\xDF\xDF\xDF\xDF\xDF\xDF");
    EXPECT_EQ(cells(5, 31, 19), "\xDD Enter Your Name \xDE");
    EXPECT_EQ(cells(6, 26, 30), "JOHN DOE" + kBar.substr(8));
    EXPECT_EQ(attr(6, 26), 0x1E);  // the typed name in yellow on blue
    // Column 40 lies past the 8-letter name, in the untouched part of the bar.
    EXPECT_EQ(attr(6, 40), 0x79);  // the rest of the bar bright blue on white
    EXPECT_EQ(cells(7, 60, 1), "\xDB");
    EXPECT_EQ(cells(9, 30, 21), "Is This Correct <Y/n>");
}

TEST_F(Login, NoRedrawsTheEmptyBarAndAnEmptyNameIsNotTaken) {
    // Each step below checks one branch of the prompt loop, and only the final "y" ends it, so
    // only "JANE ROE" is kept.
    typeKey(bioskey::enter);      // an empty field: asked again
    typeLine("wrong name");
    typeKey(charKey('n'));    // not correct: question blanked, bar redrawn
    typeLine("jane");
    typeKey(charKey('x'));    // any other key: asked again, question left standing
    typeLine("jane roe");
    typeKey(charKey('y'));
    LOCLOGIN(kTitle);
    EXPECT_EQ(caller.userName, "JANE ROE");
    EXPECT_EQ(cells(6, 26, 30), "JANE ROE" + kBar.substr(8));
    EXPECT_EQ(cells(9, 30, 21), "Is This Correct <Y/n>");
}

TEST_F(Login, AnsweringNoBlanksTheQuestion) {
    typeLine("wrong name");
    // An upper-case N counts as no as well.
    typeKey(charKey('N'));
    // Then nothing more: the log-in waits like any prompt and ends as an idle call.
    EXPECT_THROW(LOCLOGIN(kTitle), DoorExit);
    // After the no, the bar is redrawn empty and the question row is blanked to 21 spaces.
    EXPECT_EQ(cells(6, 26, 30), kBar);
    EXPECT_EQ(cells(9, 30, 21), std::string(21, ' '));
}
