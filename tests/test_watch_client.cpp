// The sysop's end of the watch: whose doors it believes.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "host/watch_client.h"
#include "host/watch_server.h"
#include "scratch_dir.h"
#include "watch_peer.h"

namespace {
constexpr uid_t kNobody = 65534;

// A door's watch socket made by user `uid` in the current directory, until the object goes.
struct DoorAs {
    pid_t pid = -1;
    int stop[2] = {-1, -1};
    DoorAs(uid_t uid, const char* name) {
        int ready[2];
        if (pipe(stop) != 0 || pipe(ready) != 0) return;
        pid = fork();
        if (pid == 0) {
            close(ready[0]);
            close(stop[1]);
            char ok = 0;
            if (setresgid(uid, uid, uid) == 0 && setresuid(uid, uid, uid) == 0) {
                host::WatchServer server;
                ok = server.open(name, 5, "CALLER") == 0 ? 1 : 0;
                (void)!write(ready[1], &ok, 1);
                char b;
                (void)!read(stop[0], &b, 1);
                _exit(0);
            }
            (void)!write(ready[1], &ok, 1);
            _exit(1);
        }
        close(ready[1]);
        close(stop[0]);
        char ok = 0;
        if (read(ready[0], &ok, 1) != 1 || !ok) pid = -1;
        close(ready[0]);
    }
    ~DoorAs() {
        close(stop[1]);
        if (pid > 0) waitpid(pid, nullptr, 0);
    }
};

}  // namespace

TEST(WatchClient, RootBelievesOnlyItsOwnDoorsAndThoseOfTheDirectorysOwner) {
    if (geteuid() != 0) GTEST_SKIP() << "needs root to act as another user";
    ScratchDir scratch;
    ASSERT_EQ(chmod(scratch.path.c_str(), 0777), 0);
    {
        DoorAs door(kNobody, "node5.watch");
        ASSERT_GT(door.pid, 0);
        const int fd = connectToWatch("node5.watch");
        ASSERT_GE(fd, 0);
        // The directory is root's: a socket of nobody's in it is not the door root expects.
        EXPECT_EQ(host::watchOwnerProblem(fd, "node5.watch"),
                  "node5.watch belongs to nobody (65534), not to root or to root (0), who owns .; not watched");
        close(fd);
        // Once the directory is the door user's, that user's door is the one expected.
        ASSERT_EQ(chown(scratch.path.c_str(), kNobody, kNobody), 0);
        const int again = connectToWatch("node5.watch");
        ASSERT_GE(again, 0);
        EXPECT_EQ(host::watchOwnerProblem(again, "node5.watch"), "");
        close(again);
    }
    // Root's own door is always its own.
    DoorAs own(0, "node6.watch");
    ASSERT_GT(own.pid, 0);
    const int fd = connectToWatch("node6.watch");
    ASSERT_GE(fd, 0);
    EXPECT_EQ(host::watchOwnerProblem(fd, "node6.watch"), "");
    close(fd);
}
