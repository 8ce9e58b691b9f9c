// mosscard-admin's own command line, run as the sysop runs it.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <string>

namespace {
// The program with these words: its exit status and everything it wrote.
int admin(const std::string& words, std::string& output) {
    const std::string cmd = std::string("'") + MOSSCARD_ADMIN + "' " + words + " 2>&1 </dev/null";
    FILE* p = popen(cmd.c_str(), "r");
    output.clear();
    char buf[4096];
    for (size_t n; (n = fread(buf, 1, sizeof buf, p)) > 0;) output.append(buf, n);
    const int status = pclose(p);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}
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
