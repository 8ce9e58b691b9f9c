// The node's side of the watch on real sockets in a scratch directory: who may attach, what a
// watcher is sent, which keys reach the door, and that no watcher can hurt the door or another
// watcher.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <string>
#include <vector>

#include "host/bios_keys.h"
#include "host/machine.h"
#include "host/watch_protocol.h"
#include "host/watch_server.h"
#include "scratch_dir.h"
#include "watch_peer.h"

namespace {

constexpr const char* kName = "node3.watch";

class WatchServerTest : public ::testing::Test {
protected:
    ScratchDir scratch;
    const std::string& dir = scratch.path;
    host::WatchServer server;
    host::TextScreen screen;
    host::KeyQueue keys;
    std::vector<int> fds;

    void SetUp() override { screen.write("\x1b[2J\x1b[1;33mScore For This Round -=> 0"); }
    void TearDown() override {
        for (int fd : fds) close(fd);
        server.close();
    }

    int connectTo(const char* name = kName) {
        const int fd = connectToWatch(name);
        if (fd >= 0) fds.push_back(fd);
        return fd;
    }
    // Whatever the door has to do now: a new watcher, a request, a drained queue. As the door's
    // wait does, it stops looking while the type-ahead buffer is full.
    void serve() {
        pollfd p{server.pollFd(), POLLIN, 0};
        while (!keys.full() && poll(&p, 1, 20) > 0) server.serve(screen, keys);
    }
    static std::string receive(int fd, int ms = 1000) {
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, ms) <= 0) return "(nothing)";
        std::string m(host::kWatchMaxMessage + 1, '\0');
        const ssize_t n = recv(fd, m.data(), m.size(), MSG_DONTWAIT);
        if (n <= 0) return "(closed)";
        m.resize(static_cast<size_t>(n));
        return m;
    }
    static void say(int fd, const std::string& m) { ASSERT_EQ(send(fd, m.data(), m.size(), MSG_NOSIGNAL), (ssize_t)m.size()); }
    // A watcher that has its hello and snapshot, and the page it has made of them.
    int attached(host::TextScreen& copy) {
        const int fd = connectTo();
        serve();
        host::WatchHello hello;
        EXPECT_TRUE(host::readWatchHello(receive(fd), hello));
        say(fd, host::watchAttachRequest());
        serve();
        const std::string snapshot = receive(fd);
        EXPECT_EQ(snapshot[0], 'S');
        EXPECT_TRUE(host::applyWatchScreen(copy, snapshot));
        return fd;
    }
    static std::string pageText(const host::TextScreen& s) {
        std::string t;
        for (int r = 0; r < host::kRows; ++r) t += s.rowText(r) + "\n";
        return t;
    }
};

TEST_F(WatchServerTest, AWatcherSeesThePageLiveTypesLocalKeysAndLeavesTheDoorAsItWas) {
    ASSERT_EQ(server.open(kName, 3, "JOHN DOE"), 0);
    struct stat st{};
    ASSERT_EQ(lstat(kName, &st), 0);
    EXPECT_TRUE(S_ISSOCK(st.st_mode));
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    const int fd = connectTo();
    serve();
    host::WatchHello hello;
    ASSERT_TRUE(host::readWatchHello(receive(fd), hello));
    EXPECT_EQ(hello.node, 3);
    EXPECT_EQ(hello.callerName, "JOHN DOE");
    EXPECT_FALSE(server.watched());  // a hello is not a watch: listing nodes looks at nothing more

    say(fd, host::watchAttachRequest());
    serve();
    host::TextScreen copy;
    ASSERT_TRUE(host::applyWatchScreen(copy, receive(fd)));
    EXPECT_EQ(pageText(copy), pageText(screen));
    EXPECT_TRUE(server.watched());

    screen.write("\r\n\x1b[31mA MATCH OF 15\a");
    server.present(screen);
    const std::string changes = receive(fd);
    EXPECT_EQ(changes[0], 'D');
    ASSERT_TRUE(host::applyWatchScreen(copy, changes));
    EXPECT_EQ(pageText(copy), pageText(screen));
    EXPECT_EQ(copy.bells, 1u);
    server.present(screen);  // nothing new: nothing sent
    EXPECT_EQ(receive(fd, 50), "(nothing)");

    // Keys arrive as the local keyboard's words; F5 (the shell, where the door runs) never does.
    const uint16_t a = 0x1E61;
    for (uint16_t word : {bioskey::ctrlF10, bioskey::f5, a, bioskey::up}) say(fd, host::watchKeyRequest(word));
    serve();
    EXPECT_EQ(std::vector<uint16_t>(keys.words.begin(), keys.words.end()),
              (std::vector<uint16_t>{bioskey::ctrlF10, a, bioskey::up}));

    close(fd);
    fds.clear();
    serve();
    EXPECT_FALSE(server.watched());
    EXPECT_TRUE(server.watchers.empty());
}

TEST_F(WatchServerTest, APasteWaitsInTheSocketWhileTheTypeAheadBufferIsFull) {
    ASSERT_EQ(server.open(kName, 3, "JOHN DOE"), 0);
    host::TextScreen copy;
    const int fd = attached(copy);
    const std::string text = "Hello from the sysop, at length";
    for (char c : text) say(fd, host::watchKeyRequest(static_cast<uint8_t>(c)));
    std::string typed;
    for (int round = 0; round < 10 && typed.size() < text.size(); ++round) {
        serve();
        EXPECT_LE(keys.words.size(), host::KeyQueue::kCapacity);
        for (; !keys.empty(); keys.words.pop_front()) typed += static_cast<char>(keys.words.front());
    }
    EXPECT_EQ(typed, text);
}

TEST_F(WatchServerTest, AHostileStreamEndsOnlyItsOwnWatch) {
    ASSERT_EQ(server.open(kName, 3, "JOHN DOE"), 0);
    host::TextScreen copy;
    const int good = attached(copy);
    const struct {
        const char* what;
        std::string first;
    } cases[] = {
        {"a key before attaching", host::watchKeyRequest(bioskey::esc)},
        {"an unknown request", "Z"},
        {"an oversized packet", std::string(4000, 'K')},
        {"an empty packet", ""},
        {"a screen message", host::watchSnapshot(screen)},
    };
    for (const auto& c : cases) {
        const int fd = connectTo();
        serve();
        receive(fd);  // the hello
        say(fd, c.first);
        serve();
        EXPECT_EQ(receive(fd), "(closed)") << c.what;
        screen.write(c.what);
        server.present(screen);
        ASSERT_TRUE(host::applyWatchScreen(copy, receive(good))) << c.what;
    }
    EXPECT_EQ(pageText(copy), pageText(screen));
    EXPECT_TRUE(keys.empty());
    EXPECT_EQ(server.watchers.size(), 1u);
}

TEST_F(WatchServerTest, AWatcherThatStopsReadingIsNotWaitedForAndCatchesUpWithASnapshot) {
    ASSERT_EQ(server.open(kName, 3, "JOHN DOE"), 0);
    host::TextScreen copy;
    const int fd = attached(copy);
    // The watcher reads nothing while the door goes on changing its page, far past any queue.
    for (int i = 0; i < 3000 && !server.watchers[0].behind; ++i) {
        screen.write("\x1b[" + std::to_string(i % 23 + 1) + ";1H" + std::to_string(i) + " of many lines\r\n");
        server.present(screen);
    }
    ASSERT_TRUE(server.watchers[0].behind);
    screen.write("the last words");
    server.present(screen);
    // It reads again: everything queued, then a snapshot once there is room, leaves it up to date.
    for (std::string m; (m = receive(fd, 200)) != "(nothing)";) {
        ASSERT_NE(m, "(closed)");
        ASSERT_TRUE(host::applyWatchScreen(copy, m));
        pollfd p{server.pollFd(), POLLIN, 0};
        if (poll(&p, 1, 0) > 0) server.serve(screen, keys);
    }
    EXPECT_FALSE(server.watchers[0].behind);
    EXPECT_EQ(pageText(copy), pageText(screen));
}

TEST_F(WatchServerTest, OneWatcherTooManyIsToldTheNodeIsBusy) {
    ASSERT_EQ(server.open(kName, 3, "JOHN DOE"), 0);
    for (size_t i = 0; i < host::WatchServer::kMaxWatchers; ++i) {
        host::TextScreen copy;
        attached(copy);
    }
    const int extra = connectTo();
    serve();
    const std::string notice = receive(extra);
    EXPECT_EQ(notice.substr(0, 1), "X");
    EXPECT_NE(notice.find("4 watchers"), std::string::npos) << notice;
    EXPECT_EQ(receive(extra), "(closed)");
}

TEST_F(WatchServerTest, PeersThatNeverAttachLoseTheirSlotsAndTheSysopGetsIn) {
    ASSERT_EQ(server.open(kName, 3, "JOHN DOE"), 0);
    server.attachWithinMs = 300;
    // Four connections that read the hello and then say nothing.
    for (size_t i = 0; i < host::WatchServer::kMaxWatchers; ++i) connectTo();
    serve();
    ASSERT_EQ(server.watchers.size(), host::WatchServer::kMaxWatchers);
    // The door's own wait wakes for the timer: no one has to connect for them to go.
    pollfd p{server.pollFd(), POLLIN, 0};
    ASSERT_EQ(poll(&p, 1, 2000), 1) << "nothing woke the door when their time was up";
    server.serve(screen, keys);
    EXPECT_TRUE(server.watchers.empty());
    for (size_t i = 0; i < host::WatchServer::kMaxWatchers; ++i) {
        receive(fds[i]);  // the hello
        EXPECT_EQ(receive(fds[i]), "(closed)");
    }
    // The sysop attaches, and stays attached past the time.
    host::TextScreen copy;
    attached(copy);
    usleep(400'000);
    serve();
    EXPECT_EQ(server.watchers.size(), 1u);
    EXPECT_TRUE(server.watched());
}

TEST_F(WatchServerTest, TheSocketIsReplacedWhenStaleKeptWhenLiveAndRemovedOnlyByItsOwnDoor) {
    // Left by a door that was killed: bound, never removed, nobody listening.
    {
        const int fd = socket(AF_UNIX, SOCK_SEQPACKET, 0);
        sockaddr_un a{};
        a.sun_family = AF_UNIX;
        std::snprintf(a.sun_path, sizeof a.sun_path, "%s", kName);
        ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
        close(fd);
    }
    ASSERT_EQ(server.open(kName, 3, "JOHN DOE"), 0);
    // A second door with the same node number leaves the running one alone.
    host::WatchServer second;
    EXPECT_EQ(second.open(kName, 3, "SOMEONE ELSE"), EADDRINUSE);
    host::TextScreen copy;
    attached(copy);
    // Nor is anything but a socket ever removed.
    { std::FILE* f = std::fopen("node4.watch", "w"); std::fputs("notes", f); std::fclose(f); }
    EXPECT_EQ(second.open("node4.watch", 4, "X"), EEXIST);
    struct stat st{};
    ASSERT_EQ(lstat("node4.watch", &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));

    server.close();
    EXPECT_NE(lstat(kName, &st), 0);
    // A door whose socket was taken over by a newer door does not remove the newer one's.
    ASSERT_EQ(server.open(kName, 3, "JOHN DOE"), 0);
    ASSERT_EQ(unlink(kName), 0);
    ASSERT_EQ(second.open(kName, 3, "NEWER"), 0);
    server.close();
    EXPECT_EQ(lstat(kName, &st), 0);
}

TEST_F(WatchServerTest, AnotherUserIsRefusedByTheSocketsModeAndByItsCredentials) {
    if (geteuid() != 0) GTEST_SKIP() << "needs root to act as another user";
    ASSERT_EQ(server.open(kName, 3, "JOHN DOE"), 0);
    // The child, as nobody, reports: 2 = could not connect, 1 = got a byte, 0 = closed unheard.
    // The socket is named from the current directory, so only that directory's mode matters.
    auto stranger = [&]() {
        const pid_t pid = fork();
        if (pid == 0) {
            if (setresgid(65534, 65534, 65534) != 0 || setresuid(65534, 65534, 65534) != 0) _exit(3);
            const int fd = socket(AF_UNIX, SOCK_SEQPACKET, 0);
            sockaddr_un a{};
            a.sun_family = AF_UNIX;
            std::snprintf(a.sun_path, sizeof a.sun_path, "%s", kName);
            if (connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) _exit(2);
            pollfd p{fd, POLLIN, 0};
            char b;
            _exit(poll(&p, 1, 3000) > 0 && recv(fd, &b, 1, 0) == 0 ? 0 : 1);
        }
        int status = 0;
        while (waitpid(pid, &status, WNOHANG) == 0) {
            pollfd p{server.pollFd(), POLLIN, 0};
            if (poll(&p, 1, 20) > 0) server.serve(screen, keys);
        }
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    };
    ASSERT_EQ(chmod(dir.c_str(), 0755), 0);
    EXPECT_EQ(stranger(), 2);  // mode 0600: not even a connection
    ASSERT_EQ(chmod(kName, 0666), 0);
    EXPECT_EQ(stranger(), 0);  // let in by a careless mode: the door still says nothing
    EXPECT_TRUE(server.watchers.empty());
}

TEST_F(WatchServerTest, AFatalSignalRemovesTheSocket) {
    const pid_t pid = fork();
    if (pid == 0) {
        const rlimit noCore{0, 0};
        setrlimit(RLIMIT_CORE, &noCore);
        host::installSignalHandlers();
        host::WatchServer dying;
        if (dying.open(kName, 3, "JOHN DOE") != 0) _exit(1);
        std::raise(SIGSEGV);
        _exit(2);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFSIGNALED(status)) << "exit " << WEXITSTATUS(status);
    EXPECT_EQ(WTERMSIG(status), SIGSEGV);
    struct stat st{};
    EXPECT_NE(lstat(kName, &st), 0) << "the socket outlived its door";
}

}  // namespace
