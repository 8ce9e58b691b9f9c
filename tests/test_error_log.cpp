// The door directory's error log: a file that takes the lines, and the system's log for the
// lines it cannot take, so that a node leaves a trace however its directory is set up.
#include <gtest/gtest.h>
#include <netdb.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "host/error_log.h"
#include "host/failure_codes.h"
#include "scratch_dir.h"

namespace {
std::vector<std::string> journalled;
void toJournal(std::string_view line) { journalled.emplace_back(line); }
}  // namespace

TEST(ErrorLog, LinesTheFileCannotTakeGoToTheSystemsLog) {
    ScratchDir scratch;
    journalled.clear();
    host::FileErrorLog writable(scratch.path + "/error.log", &toJournal);
    writable.append("first");
    EXPECT_EQ(scratch.read("error.log"), "first\n");
    EXPECT_TRUE(journalled.empty()) << "a line the file took went to the journal as well";

    // A directory in the file's place refuses it even to root (the tests' usual user).
    ASSERT_EQ(mkdir((scratch.path + "/blocked.log").c_str(), 0755), 0);
    host::FileErrorLog blocked(scratch.path + "/blocked.log", &toJournal);
    blocked.append("Error in Module KDXDOOR. Error #  70");
    blocked.append("second");
    ASSERT_EQ(journalled.size(), 3u);
    EXPECT_EQ(journalled[0], "cannot write " + scratch.path + "/blocked.log: Is a directory; its lines go here");
    EXPECT_EQ(journalled[1], "Error in Module KDXDOOR. Error #  70");
    EXPECT_EQ(journalled[2], "second");
    EXPECT_EQ(blocked.lines.size(), 2u) << "standard error still gets them once the terminal is given back";
}

// The host's own failure codes sit beside the errno values: each reads as what it is, and none
// is taken for an errno (or for another of them).
TEST(FailureCodes, EachCodeReadsAsItsOwnReason) {
    const struct { int code; std::string reason; } cases[] = {
        {ENOENT, "No such file or directory"},
        {host::kNotRegularFile, "not a regular file"},
        {host::kOutsideDirectory, "leads outside the directory"},
        {host::kNotTerminal, "not a terminal"},
        {host::lookupFailure(EAI_NONAME), gai_strerror(EAI_NONAME)},
        {host::lookupFailure(EAI_AGAIN), gai_strerror(EAI_AGAIN)},
    };
    for (const auto& c : cases) EXPECT_EQ(host::systemReason(c.code), c.reason) << c.code;
    errno = EMFILE;
    EXPECT_EQ(host::lookupFailure(EAI_SYSTEM), EMFILE) << "a look-up that failed in the system gives its errno";
}
