// The page-notify program: started detached with the node and the caller's name as they are,
// no shell between, nothing of the door's but /dev/null for its standard files.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "host/page_notify.h"
#include "scratch_dir.h"

namespace {

// Each test gets its own scratch directory, and SetUp writes a shell script named notify into it.
// The script records its arguments (one per bracketed line), its open descriptors, where
// descriptors 0 to 2 point and its session id. It writes them to seen.tmp and then renames that
// file to seen, so seen() never reads a file that is only half written.
class PageNotifyTest : public ::testing::Test {
protected:
    ScratchDir scratch;
    // A reference into scratch; it is declared after scratch, so scratch.path exists before dir is
    // bound to it.
    const std::string& dir = scratch.path;
    void SetUp() override {
        // What the program was given and what it holds, written when it has looked.
        std::ofstream(dir + "/notify") << "#!/bin/sh\n"
                                          "fds=$(ls /proc/$$/fd | tr '\\n' ' ')\n"
                                          "std=$(readlink /proc/$$/fd/0 /proc/$$/fd/1 /proc/$$/fd/2)\n"
                                          "sid=$(ps -o sid= -p $$)\n"
                                          "cd \"$(dirname \"$0\")\"\n"
                                          "{ printf '[%s]\\n' \"$@\"; echo \"$fds\"; echo \"$std\"; echo $sid; } >seen.tmp\n"
                                          "mv seen.tmp seen\n";
        // Without the execute bits the start would fail with EACCES, as the third test shows for a
        // plain file.
        chmod((dir + "/notify").c_str(), 0755);
    }
    // Unsetting the variable keeps a program named by one test from being started by the next.
    void TearDown() override { unsetenv(host::kPageNotifyVariable); }
    std::string seen() {
        // The program is started detached and notifyPage does not wait for it, so this polls up to
        // 100 times 50 ms, about 5 seconds.
        for (int i = 0; i < 100; ++i) {
            std::ifstream f(dir + "/seen");
            if (f) {
                std::stringstream s;
                s << f.rdbuf();
                return s.str();
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return "(the program never ran)";
    }
};

TEST_F(PageNotifyTest, TheProgramGetsNodeAndNameAsTheyAreAndNothingOfTheDoors) {
    // A descriptor the door holds (as it holds the caller's line) must not reach the program.
    const int held = open("/dev/null", O_RDONLY);
    ASSERT_EQ(dup2(held, 57), 57);
    setenv(host::kPageNotifyVariable, (dir + "/notify").c_str(), 1);
    // The name holds a command substitution, backticks, a glob and both quotes. A shell reading it
    // would create pwned or change the bracketed line.
    const std::string name = "JOHN $(touch pwned); DOE * `id` \"'";
    ASSERT_EQ(host::notifyPage(7, name), 0);
    const std::string s = seen();
    // The descriptor is closed only after seen() returns, so it was open for the whole start.
    close(57);
    close(held);
    EXPECT_EQ(access((dir + "/pwned").c_str(), F_OK), -1) << "a shell read the name";
    std::istringstream lines(s);
    std::string node, given, fds, in, out, err;
    long sid = 0;
    std::getline(lines, node);
    std::getline(lines, given);
    std::getline(lines, fds);
    lines >> in >> out >> err >> sid;
    EXPECT_EQ(node, "[7]") << s;
    EXPECT_EQ(given, "[" + name + "]");
    // The descriptor list ends with a space from tr, and the leading space lets " 57 " match even
    // when 57 comes first.
    EXPECT_EQ((" " + fds).find(" 57 "), std::string::npos) << fds;
    EXPECT_EQ(in + out + err, "/dev/null/dev/null/dev/null");
    // A session id other than the test's own shows the program was put into a new session.
    EXPECT_NE(sid, static_cast<long>(getsid(0))) << "the program is in the door's session";
}

// An unset variable and an empty one both mean no notice: 0 is returned and no seen file appears.
TEST_F(PageNotifyTest, NoProgramNamedIsNoNotice) {
    unsetenv(host::kPageNotifyVariable);
    EXPECT_EQ(host::notifyPage(1, "JOHN"), 0);
    setenv(host::kPageNotifyVariable, "", 1);
    EXPECT_EQ(host::notifyPage(1, "JOHN"), 0);
    EXPECT_EQ(access((dir + "/seen").c_str(), F_OK), -1);
}

TEST_F(PageNotifyTest, AProgramThatCannotStartIsReported) {
    // A start that fails is reported by its errno: ENOENT for a missing file or an empty argument
    // list, and EACCES for a file written without execute bits.
    EXPECT_EQ(host::startDetached({dir + "/missing", "1", "JOHN"}), ENOENT);
    std::ofstream(dir + "/plain") << "not a program\n";
    EXPECT_EQ(host::startDetached({dir + "/plain", "1", "JOHN"}), EACCES);
    EXPECT_EQ(host::startDetached({}), ENOENT);
}

}  // namespace
