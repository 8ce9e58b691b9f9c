// mosscard-admin's own command line, run as the sysop runs it.
#include <gtest/gtest.h>

#include <string>

#include "admin_program.h"

namespace {
// The program with these words: its exit status and everything it wrote.
int admin(const std::string& words, std::string& output) { return runAdminProgram(words, output); }
}  // namespace

TEST(AdminMain, SaysItsVersionAndOnlyThat) {
    std::string out;
    for (const char* words : {"--version", "-d /nonexistent --version"}) {
        EXPECT_EQ(admin(words, out), 0) << words;
        EXPECT_EQ(out, "mosscard-admin, MOSSCARD v1.0\n") << words;
    }
    EXPECT_EQ(admin("--version list", out), 2);
    EXPECT_NE(out.find("no command \"--version\""), std::string::npos) << out;
}
