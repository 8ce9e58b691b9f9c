// The host's file reads say a failure the host's one way: 0, or the errno.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "host/shared_file.h"
#include "scratch_dir.h"

namespace {

TEST(SharedFile, ReadsAndSizesGiveTheirResultThroughAReference) {
    ScratchDir scratch;
    scratch.write("f", "0123456789");
    host::OpenFile f(open("f", O_RDONLY | O_CLOEXEC));
    ASSERT_GE(f.fd, 0);
    off_t size = -1;
    EXPECT_EQ(host::fileSize(f.fd, size), 0);
    EXPECT_EQ(size, 10);
    char buf[16] = {};
    size_t got = 99;
    EXPECT_EQ(host::readAt(f.fd, buf, 4, 3, got), 0);
    EXPECT_EQ(std::string(buf, got), "3456");
    EXPECT_EQ(host::readAt(f.fd, buf, sizeof buf, 8, got), 0);
    EXPECT_EQ(std::string(buf, got), "89") << "fewer only at the end of the file";
}

TEST(SharedFile, AFailureIsTheErrno) {
    ScratchDir scratch;
    const int closed = open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(closed, 0);
    close(closed);
    off_t size = 5;
    EXPECT_EQ(host::fileSize(closed, size), EBADF);
    char buf[4];
    size_t got = 7;
    EXPECT_EQ(host::readAt(closed, buf, sizeof buf, 0, got), EBADF);
    EXPECT_EQ(got, 0u);
    const int dir = open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    EXPECT_EQ(host::readAt(dir, buf, sizeof buf, 0, got), EISDIR);
    close(dir);
}

}  // namespace
