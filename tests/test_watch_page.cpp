// A page reaches the sysop wherever he is: its notice and tones on every attached watch, and the
// page-notify program started with the node and the caller's name.
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

#include "door_fixture.h"
#include "driver/idle.h"
#include "host/page_notify.h"
#include "host/watch_protocol.h"
#include "host/watch_server.h"
#include "scratch_dir.h"

namespace {

class WatchPage : public DoorTest {
protected:
    ScratchDir scratch;
    const std::string& dir = scratch.path;
    host::WatchServer server;
    int watcher = -1;

    void SetUp() override {
        DoorTest::SetUp();
        connectCaller();
        caller.ansiMode = 1;
        caller.sysopName = "THE SYSOP";
        caller.userName = "JOHN DOE";
        caller.nodeNumber = 2;
        caller.pageLength = 24;
        caller.expertMode = 1;
        host::machine.watch = &server;
    }
    void TearDown() override {
        host::machine.watch = nullptr;
        if (watcher >= 0) close(watcher);
        server.close();
        unsetenv(host::kPageNotifyVariable);
        DoorTest::TearDown();
    }
    // A watcher attached to the node.
    void attachWatcher() {
        ASSERT_EQ(server.open(host::watchSocketName(caller.nodeNumber), caller.nodeNumber, caller.userName), 0);
        watcher = socket(AF_UNIX, SOCK_SEQPACKET, 0);
        sockaddr_un a{};
        a.sun_family = AF_UNIX;
        std::snprintf(a.sun_path, sizeof a.sun_path, "%s", "node2.watch");
        ASSERT_EQ(connect(watcher, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
        const std::string attach = host::watchAttachRequest();
        ASSERT_EQ(send(watcher, attach.data(), attach.size(), 0), 1);
        for (pollfd p{server.pollFd(), POLLIN, 0}; poll(&p, 1, 50) > 0;) server.serve(screen(), console.keys);
        ASSERT_TRUE(server.watched());
    }
    // Everything the door has sent the watcher, applied to its copy of the page.
    void follow(host::TextScreen& copy) {
        std::string m(host::kWatchMaxMessage, '\0');
        pollfd p{watcher, POLLIN, 0};
        while (poll(&p, 1, 50) > 0) {
            const ssize_t n = recv(watcher, m.data(), m.size(), 0);
            ASSERT_GT(n, 0);
            if (m[0] == 'H') continue;
            ASSERT_TRUE(host::applyWatchScreen(copy, std::string_view(m.data(), static_cast<size_t>(n))));
        }
    }
};

TEST_F(WatchPage, TheNoticeAndTonesReachTheWatchAndTheNotifyProgramIsTold) {
    std::ofstream(dir + "/notify") << "#!/bin/sh\nprintf '%s|' \"$@\" > \"$(dirname \"$0\")/told.tmp\"\n"
                                      "mv \"$(dirname \"$0\")/told.tmp\" \"$(dirname \"$0\")/told\"\n";
    chmod((dir + "/notify").c_str(), 0755);
    setenv(host::kPageNotifyVariable, (dir + "/notify").c_str(), 1);

    attachWatcher();
    if (HasFatalFailure()) return;

    caller.pageBell = 1;
    SYSPAGE();
    flushOutput();  // as the door's next wait does
    host::TextScreen copy;
    follow(copy);
    std::string seen;
    for (int r = 0; r < host::kRows; ++r) seen += copy.rowText(r) + "\n";
    EXPECT_NE(seen.find("THE SYSOP, Press [Ctrl F10] To Answer Page"), std::string::npos) << seen;
    EXPECT_NE(seen.find("is not in at the moment."), std::string::npos) << seen;
    EXPECT_EQ(copy.bells, 15u) << "a bell on the watch for each tone";

    std::string told;
    for (int i = 0; i < 100 && told.empty(); ++i) {
        std::ifstream f(dir + "/told");
        std::getline(f, told);
        if (told.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    EXPECT_EQ(told, "2|JOHN DOE|");
}

TEST_F(WatchPage, APauseWithTheTypeAheadBufferFullIsNotWokenByTheKeysThatWaitBehind) {
    // Keys typed on a watch during a pause go to the type-ahead buffer; those past its room stay
    // in the watcher's socket, which must not wake the pause again and again.
    attachWatcher();
    if (HasFatalFailure()) return;
    for (int i = 0; i < 20; ++i) {
        const std::string key = host::watchKeyRequest('a');
        ASSERT_EQ(send(watcher, key.data(), key.size(), 0), static_cast<ssize_t>(key.size()));
    }
    int wakes = 0;
    clock.duringWait = [&] {
        if (++wakes == 1000) clock.advanceMs(5000);  // ends a pause that spins
    };
    sleepMs(1000);
    clock.duringWait = nullptr;
    EXPECT_TRUE(console.keys.full());
    EXPECT_LT(wakes, 40) << "the pause woke for keys it had no room for";
    EXPECT_EQ(clock.waitedMs, 1000) << "the rest of the pause is slept";
}

}  // namespace
