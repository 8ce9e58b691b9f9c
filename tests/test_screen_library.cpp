// SHOWSCR: the look-up in "graphic.ndx", the node's temporary file, and what a broken library
// ends in.
#include <sys/stat.h>

#include <fstream>
#include <sstream>

#include "present/screen_library.h"
#include "setup_fixture.h"

namespace {
// Three screens back to back: OLD! at 1, NEW! at 7, a third at 13.
const std::string kData = "OLD!\r\nNEW!\r\nEND.\r\n";
}  // namespace

class ScreenLibrary : public SetupTest {
protected:
    void SetUp() override {
        SetupTest::SetUp();
        connectCaller();
        caller.comPort = 1;
        caller.pageLength = 100;
        writeFile("graphic.dat", kData);
    }
    bool exists(const std::string& name) { return scratch->exists(name); }
};

TEST_F(ScreenLibrary, LookUp) {
    const struct {
        const char* what;
        std::string index, wanted, shown;
        bool fromLibrary;
    } cases[] = {
        {"an equal entry wins over an earlier one that contains the name",
         "OLDHELP.ME,1,6\r\nHELP.ME,7,6\r\n", "help.me", "NEW!\r\n", true},
        {"with no equal entry the first that contains the name counts",
         "OLDHELP.ME,1,6\r\nXHELP.ME,7,6\r\nHELP.MEX,13,6\r\n", "help.me", "OLD!\r\n", true},
        {"letter case, quotes and blanks around the items do not matter",
         "  \"  Help.Me \" , 7 , 6\r\n", " HELP.ME ", "NEW!\r\n", true},
        {"items may be split over lines and commas alike", "HELP.ME\r\n7,\r\n6\r\nA,1,6", "help.me", "NEW!\r\n", true},
        {"a name is cut at 12 characters", "TITLESCREENSX,13,6\r\n", "titlescreens", "END.\r\n", true},
        {"so a wanted name past the cut is not in it", "TITLESCREENSX,13,6\r\n", "SX", "loose\r\n", false},
        {"no entry: the file of that name", "OTHER.SCR,1,6\r\n", "SX", "loose\r\n", false},
        {"an entry of length 0 shows nothing", "HELP.ME,7,0\r\n", "help.me", "", true},
        {"an entry running past the data file gives what is there", "HELP.ME,13,600\r\n", "help.me", "END.\r\n",
         true},
        {"one starting past its end gives nothing", "HELP.ME,600,6\r\n", "help.me", "", true},
        {"trailing blank lines and an end-of-file byte end the index", "HELP.ME,7,6\r\n\r\n  \r\n\x1A,,", "help.me",
         "NEW!\r\n", true},
        {"entries after an equal one are never read", "HELP.ME,7,6\r\nBROKEN", "help.me", "NEW!\r\n", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fresh();
        writeFile("graphic.ndx", c.index);
        writeFile("SX", "loose\r\n");
        SHOWSCR(c.wanted);
        EXPECT_EQ(received(), "\r\n" + c.shown + "\r\n");
        EXPECT_EQ(exists("screen.001"), c.fromLibrary);
        if (c.fromLibrary) {
            EXPECT_EQ(scratch->read("screen.001"), c.shown);
        }
    }
}

TEST_F(ScreenLibrary, EachNodeHasItsOwnTemporaryFileMadeAnew) {
    const struct {
        int16_t local, port;
        const char* file;
    } cases[] = {{1, 0, "screen.LOC"}, {0, 1, "screen.001"}, {0, 12, "screen.012"}, {0, 1234, "screen.234"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        fresh();
        kit.localMode = c.local;
        caller.comPort = c.port;
        writeFile("graphic.ndx", "HELP.ME,7,6\r\n");
        writeFile(c.file, "a longer screen of an earlier call");
        SHOWSCR("help.me");
        EXPECT_EQ(screenFileName(), c.file);
        EXPECT_EQ(scratch->read(c.file), "NEW!\r\n");
    }
    // A link in the temporary file's place is replaced, not written through.
    fresh();
    writeFile("graphic.ndx", "HELP.ME,7,6\r\n");
    ASSERT_EQ(symlink((dir + "/elsewhere").c_str(), (dir + "/screen.001").c_str()), 0);
    SHOWSCR("help.me");
    EXPECT_FALSE(exists("elsewhere"));
    EXPECT_EQ(scratch->read("screen.001"), "NEW!\r\n");
}

TEST_F(ScreenLibrary, ABrokenLibraryEndsInTheErrorTrapNamingItsFile) {
    // The number, and for the sysop the file at fault and what is wrong with it.
    auto failed = [](std::string& detail) {
        try {
            SHOWSCR("help.me");
        } catch (const DoorFailure& f) {
            detail = f.detail();
            return f.number;
        }
        return 0;
    };
    const struct {
        const char* what;
        std::string index;
        int failure;
        const char* detail;  // after the door's directory
    } cases[] = {
        {"an entry cut short", "HELP.ME,1\r\n", failure::pastEnd, "/graphic.ndx: the index ends inside entry 1"},
        {"an entry cut short before the wanted one", "A.SCR,1,2\r\nB.SCR,3", failure::pastEnd,
         "/graphic.ndx: the index ends inside entry 2"},
        {"not a number: start 0", "HELP.ME,abc,5\r\n", failure::badRecord,
         "/graphic.ndx: the entry for \"HELP.ME\" starts at byte 0, before graphic.dat"},
        {"a negative start", "HELP.ME,-5,3\r\n", failure::badRecord,
         "/graphic.ndx: the entry for \"HELP.ME\" starts at byte -5, before graphic.dat"},
        {"a negative length", "HELP.ME,1,-1\r\n", failure::badArgument,
         "/graphic.ndx: the entry for \"HELP.ME\" has a negative length"},
        {"a length over 32,767", "HELP.ME,1,40000\r\n", failure::overflow,
         "/graphic.ndx: the entry for \"HELP.ME\" is longer than 32767 bytes"},
        {"a number beyond 32 bits", "HELP.ME,99999999999,1\r\n", failure::overflow,
         "/graphic.ndx: entry 1 holds a number too large for it"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fresh();
        writeFile("graphic.ndx", c.index);
        std::string detail;
        EXPECT_EQ(failed(detail), c.failure);
        EXPECT_EQ(detail, dir + c.detail);
        EXPECT_FALSE(exists("screen.001"));
    }
    fresh();
    std::string detail;
    EXPECT_EQ(failed(detail), failure::fileNotFound) << "no index";
    EXPECT_EQ(detail, dir + "/graphic.ndx: No such file or directory");
    ASSERT_EQ(mkfifo((dir + "/graphic.ndx").c_str(), 0600), 0);
    EXPECT_EQ(failed(detail), failure::pathAccess) << "a pipe for an index, never waited on";
    EXPECT_EQ(detail, dir + "/graphic.ndx: not a regular file");

    fresh();
    writeFile("graphic.ndx", "HELP.ME,7,6\r\n");
    unlink((dir + "/graphic.dat").c_str());
    EXPECT_EQ(failed(detail), failure::fileNotFound) << "the data file gone since start-up";
    EXPECT_EQ(detail, dir + "/graphic.dat: No such file or directory");
}
