// The driver on real lines: opening by COM index or by hand-over, the line format, the ring
// against a real socket, and the ways a call is lost.
#include <fcntl.h>
#include <sys/ioctl.h>
#include <termios.h>

#include <chrono>
#include <cstdlib>
#include <future>
#include <thread>
#include <vector>

#include "door_fixture.h"
#include "driver/idle.h"
#include "driver/line_choice.h"
#include "driver/keyboard_video.h"
#include "host/line_socket.h"
#include "host/line_stdio.h"
#include "host/line_tty.h"
#include "line_pairs.h"
#include "scratch_dir.h"
#include "present/key_input.h"

class SerialLines : public DoorTest {
protected:
    // A descriptor handed over as --socket FD hands it, after the test made it inheritable.
    static LineChoice handedOver(int fd) {
        LineChoice c;
        c.kind = LineChoice::Kind::Descriptor;
        c.fd = inherited(fd);
        c.origin = "--socket";
        return c;
    }
    void openCaller(int fd) {
        kit.localMode = 0;
        ASSERT_EQ(COMOPENLINE(handedOver(fd)), 0) << port.failure;
    }
};

TEST_F(SerialLines, ComopenResultTable) {
    FdPair p;
    const std::string slave = ptyPair(p);
    ASSERT_FALSE(slave.empty());
    // COM index, rate, IRQ, base -> result, and the IRQ and base the port takes
    const struct { int16_t com; int32_t rate; int16_t irq; uint16_t base; int16_t result; int16_t wantIrq; uint16_t wantBase; } cases[] = {
        {0, 2400, 0, 0, 0, 4, 0x3F8},
        {1, 2400, 5, 0x3E8, 0, 3, 0x2F8},   // COM2's own address whatever lines 3 and 4 say
        {2, 2400, 5, 0x3E8, 0, 5, 0x3E8},
        {3, 2400, 7, 0x2E8, 0, 7, 0x2E8},
        {4, 2400, 5, 0x3E8, 1, 0, 0},       // no COM5
        {-1, 2400, 0, 0, 1, 0, 0},
        {2, 2400, 9, 0x3E8, 1, 0, 0},       // COM3 on IRQ 9
        {2, 2400, 1, 0x3E8, 1, 0, 0},
        {0, 0, 0, 0, 1, 0, 0},              // no rate, no line
    };
    for (const auto& c : cases) {
        port = PortState{};
        EXPECT_EQ(COMOPEN(c.com, c.rate, c.irq, c.base, slave), c.result) << "COM index " << c.com << " IRQ " << c.irq;
        EXPECT_EQ(port.open, c.result == 0 ? 1 : 0);
        if (c.result == 0) {
            EXPECT_EQ(port.irq, c.wantIrq);
            EXPECT_EQ(port.base, c.wantBase);
            COMCLOSE();
        } else {
            EXPECT_FALSE(port.failure.empty()) << "the sysop is told why";
        }
    }
    port = PortState{};
    EXPECT_EQ(COMOPEN(0, 2400, 0, 0, "/nonexistent/ttyS0"), 1) << "a device that cannot be opened";
    EXPECT_EQ(port.failure, "/nonexistent/ttyS0: No such file or directory");
    EXPECT_EQ(COMOPEN(0, 2400, 0, 0, "/dev/null"), 1);
    EXPECT_EQ(port.failure, "/dev/null is not a terminal.");
}

TEST_F(SerialLines, ComformatSetsTheWholeRateAndRefusesOddFormats) {
    FdPair p;
    const std::string slave = ptyPair(p);
    EXPECT_EQ(COMFORMAT(0, 8), 1) << "no port open";
    // port rate -> termios constant (0: none) and the rate the line runs at
    const struct { int32_t rate; speed_t speed; uint32_t runsAt; } rates[] = {
        {2400, B2400, 2400},     {38400, B38400, 38400},   {57600, B57600, 57600},
        {115200, B115200, 115200}, {14400, 0, 14400},      {33600, B38400, 38400},
    };
    for (const auto& r : rates) {
        port = PortState{};
        ASSERT_EQ(COMOPEN(0, r.rate, 0, 0, slave), 0);
        EXPECT_EQ(COMFORMAT(2, 8), 2);
        EXPECT_EQ(COMFORMAT(0, 9), 2);
        EXPECT_EQ(COMFORMAT(0, 0x108), 0) << "only the low bytes count";
        termios t{};
        tcgetattr(p.door, &t);
        if (r.speed != 0) {
            EXPECT_EQ(cfgetospeed(&t), r.speed) << r.rate;
        }
        EXPECT_EQ(host::lineOutputRate(p.door), r.runsAt) << r.rate;
        COMCLOSE();
    }
}

TEST_F(SerialLines, AHandedOverDescriptorOpensByWhatItIs) {
    FdPair sock, tty;
    unixPair(sock);
    ptyPair(tty);
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    const ScratchDir scratch(false);
    const int file = open((scratch.path + "/f").c_str(), O_RDWR | O_CREAT, 0600);
    const int directory = open(scratch.path.c_str(), O_RDONLY);
    const int own = open("/dev/null", O_RDWR | O_CLOEXEC);  // the door's own, not inherited
    const struct {
        const char* what;
        int fd;
        int16_t result;
        const char* lineType;  // the line it becomes
        const char* failure;   // after "--socket FD"
    } cases[] = {
        {"a socket speaks telnet", sock.door, 0, "socket", ""},
        {"a terminal is a serial line", tty.door, 0, "tty", ""},
        {"a pipe carries plain bytes", fds[0], 0, "plain", ""},
        {"a regular file", file, 2, "", " is a regular file, not a line."},
        {"a directory", directory, 2, "", " is a directory, not a line."},
        {"not open", 999, 1, "", " is not an open descriptor."},
        {"negative", -1, 1, "", " is not an open descriptor."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        port = PortState{};
        EXPECT_EQ(COMOPENLINE(handedOver(c.fd)), c.result);
        const std::string type = dynamic_cast<host::SocketLine*>(port.line) ? "socket"
                                 : dynamic_cast<host::TtyLine*>(port.line) ? "tty"
                                 : dynamic_cast<host::StdioLine*>(port.line) ? "plain" : "";
        EXPECT_EQ(type, c.result == 0 ? c.lineType : "");
        if (c.result != 0) {
            EXPECT_EQ(port.failure, "--socket " + std::to_string(c.fd) + c.failure);
        }
        COMCLOSE();
    }
    port = PortState{};
    LineChoice choice;
    choice.kind = LineChoice::Kind::Descriptor;
    choice.fd = own;
    choice.origin = "DOOR32.SYS comm handle";
    choice.advice = "Try --stdio.";
    EXPECT_EQ(COMOPENLINE(choice), 1) << "a descriptor the door opened itself was never handed over";
    EXPECT_EQ(port.failure, "DOOR32.SYS comm handle " + std::to_string(own) + " is not an open descriptor. Try --stdio.");
    for (int fd : {fds[0], fds[1], file, directory, own}) close(fd);
}

TEST_F(SerialLines, AConnectionTheDoorMakesCarriesPlainBytes) {
    // A one-shot server, as a BBS starts for the call.
    const int server = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    ASSERT_EQ(bind(server, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    ASSERT_EQ(getsockname(server, reinterpret_cast<sockaddr*>(&a), &len), 0);
    LineChoice c;
    c.kind = LineChoice::Kind::Connect;
    c.tcpPort = ntohs(a.sin_port);
    EXPECT_EQ(COMOPENLINE(c), 1) << "nobody listens yet";
    EXPECT_EQ(port.failure, "--connect " + std::to_string(c.tcpPort) + ": Connection refused");
    c.host = "127.0.0.1";
    ASSERT_EQ(listen(server, 1), 0);
    ASSERT_EQ(COMOPENLINE(c), 0) << port.failure;
    FdPair p;
    p.caller = accept(server, nullptr, nullptr);
    close(server);
    COMSENDSTR("\xff\xdb\r\n");
    COMFLUSH();
    EXPECT_EQ(drain(p.caller), "\xff\xdb\r\n") << "no telnet: 0xFF is not doubled";
    put(p.caller, std::string("\xff\xfb\x01\r\0", 5));
    std::string got;
    for (int tries = 0; tries < 100 && got.size() < 5; ++tries) {
        COMFILLRING();
        for (int16_t b; (b = COMRECV()) >= 0;) got += static_cast<char>(b);
        if (got.size() < 5) usleep(2000);
    }
    EXPECT_EQ(got, std::string("\xff\xfb\x01\r\0", 5)) << "nothing is taken for telnet";
    COMCLOSE();
    char byte;
    EXPECT_EQ(read(p.caller, &byte, 1), 0) << "the door closes the connection it made";
}

TEST_F(SerialLines, AFullRingStopsReadingAndLosesNothing) {
    FdPair p;
    unixPair(p);
    openCaller(p.releaseDoor());
    std::string burst;
    for (int i = 0; i < 3000; ++i) burst += static_cast<char>('a' + i % 26);
    put(p.caller, burst);
    EXPECT_EQ(COMEMPTY(), 0);
    EXPECT_EQ(COMRINGCOUNT(), 2399u);
    int waiting = 0;
    ioctl(port.line->pollFd(), FIONREAD, &waiting);
    EXPECT_EQ(waiting, 601) << "the rest stays in the kernel's buffer";
    std::string got;
    for (int16_t b; (b = COMRECV()) >= 0;) got += static_cast<char>(b);
    EXPECT_EQ(got, burst);
}

TEST_F(SerialLines, OutputReachesATelnetCallerDoubledAndInOneWrite) {
    FdPair p;
    unixPair(p, SOCK_SEQPACKET);
    openCaller(p.releaseDoor());
    std::string want;
    for (int r = 1; r <= 23; ++r) {
        CONGOTOWRITE(static_cast<int16_t>(r), 1, "\xff\xdb\xdb row");
        want += "\x1b[" + std::to_string(r) + ";1H\xff\xff\xdb\xdb row";
    }
    waitForInput(WaitFor::either);
    std::vector<std::string> sends;
    char buf[8192];
    for (ssize_t n; (n = recv(p.caller, buf, sizeof buf, MSG_DONTWAIT)) > 0;) sends.emplace_back(buf, n);
    EXPECT_EQ(sends, std::vector<std::string>{want}) << "the whole screen leaves in one write";
}

TEST_F(SerialLines, AWakeUpReadsTheLineOnceAndOnlyWhenSomethingCame) {
    // The socket line, with the driver's reads of it counted.
    struct CountedLine final : host::CallerLine {
        host::CallerLine* line = nullptr;
        int reads = 0;
        bool carrier() override { return line->carrier(); }
        size_t receive(uint8_t* buf, size_t max) override {
            ++reads;
            return line->receive(buf, max);
        }
        bool send(const uint8_t* data, size_t length) override { return line->send(data, length); }
        int pollFd() const override { return line->pollFd(); }
        void close() override { line->close(); }
    } counted;
    FdPair p;
    unixPair(p);
    openCaller(p.releaseDoor());
    counted.line = port.line;
    port.line = &counted;
    config.bbsName = "BBS";
    put(p.caller, "64");
    int16_t key = 0;
    EXPECT_EQ(WAITKEY(key), '6');
    EXPECT_EQ(WAITKEY(key), '4');
    EXPECT_EQ(counted.reads, 1) << "both keys came in one read, and nothing looked again";
    EXPECT_THROW(WAITKEY(key), DoorExit) << "four minutes without a key";
    EXPECT_EQ(counted.reads, 1) << "poll said the line had nothing: no read";
    EXPECT_EQ(clock.waits, 3) << "one sleep to the limit and the good-bye pauses";
}

TEST_F(SerialLines, AKeyTakenWhileASendWaitedIsTheNextKey) {
    // The line was just found empty; then a screen waits for room while the caller types "6"
    // and only then reads. The key is in the line's hands, not the descriptor's: the next wait
    // for a key must take it rather than sleep on a descriptor that has nothing more.
    FdPair p;
    unixPair(p);
    openCaller(p.releaseDoor());
    config.bbsName = "BBS";
    EXPECT_EQ(COMEMPTY(), 1);
    const std::string screen(1 << 20, 'x');
    std::thread caller([&] {
        pollfd first{p.caller, POLLIN, 0};
        poll(&first, 1, 5000);  // the screen has begun: it cannot all fit, so the send waits
        put(p.caller, "6");
        size_t got = 0;
        char buf[65536];
        while (got < screen.size()) {
            const ssize_t n = read(p.caller, buf, sizeof buf);
            if (n <= 0) break;
            got += static_cast<size_t>(n);
        }
    });
    COMSENDSTR(screen);
    COMFLUSH();
    caller.join();
    int16_t key = 0;
    EXPECT_EQ(WAITKEY(key), '6');
    EXPECT_EQ(clock.waitedMs, 0) << "the key was there: no sleep";
}

// The test's fake clock, which also tells when a send first waits for room on the line (a poll
// that asks whether the line can take more).
struct SendWaitWatch final : host::Clock {
    explicit SendWaitWatch(host::FakeClock& c) : inner(c), waiting(begun.get_future()) {}
    host::FakeClock& inner;
    std::promise<void> begun;
    std::future<void> waiting;
    bool told = false;
    host::LocalTime now() override { return inner.now(); }
    int64_t steadyMs() override { return inner.steadyMs(); }
    unsigned waitFds(std::span<const int> fds, int ms) override { return inner.waitFds(fds, ms); }
    int pollLine(std::span<pollfd> set, int ms) override {
        if (!told && !set.empty() && (set[0].events & POLLOUT)) {
            told = true;
            begun.set_value();
        }
        return inner.pollLine(set, ms);
    }
};

TEST_F(SerialLines, AKeyTakenWhileTheWaitsOwnFlushWaitedIsTheNextKey) {
    // The same when the send that waits is the last piece of a screen, flushed by the key wait
    // itself: the key is held by the line, and the wait must not sleep on the empty descriptor.
    FdPair p;
    unixPair(p);
    const char filler[4096] = {};
    while (send(p.door, filler, sizeof filler, MSG_DONTWAIT) > 0) {
    }
    openCaller(p.releaseDoor());
    config.bbsName = "BBS";
    COMSENDSTR("the last piece");
    // The caller types only once the flush has begun to wait for room on the line.
    SendWaitWatch watch(clock);
    host::machine.clock = &watch;
    std::thread caller([&] {
        if (watch.waiting.wait_for(std::chrono::seconds(10)) != std::future_status::ready)
            ADD_FAILURE() << "the flush never waited for room";
        put(p.caller, "6");
        drain(p.caller, 200);
    });
    int16_t key = 0, got = 0;
    try {
        got = WAITKEY(key);
    } catch (const DoorExit&) {
        ADD_FAILURE() << "the wait slept on the descriptor until the inactivity limit ended the call";
    }
    caller.join();
    host::machine.clock = &clock;
    EXPECT_EQ(got, '6');
    EXPECT_EQ(clock.waitedMs, 0) << "the key was there: no sleep";
}

TEST_F(SerialLines, ACallerWhoHangsUpWhileTheDoorWaitsEndsTheCall) {
    FdPair p;
    unixPair(p);
    openCaller(p.releaseDoor());
    close(p.caller);
    p.caller = -1;
    EXPECT_THROW(waitForInput(WaitFor::either), DoorExit);
    EXPECT_NE(screenText().find("Lost Carrier!"), std::string::npos);
    EXPECT_EQ(port.open, 0);
    EXPECT_EQ(kit.localMode, 1);
}

TEST_F(SerialLines, ACallerWhoStopsReadingIsALostCarrier) {
    FdPair p;
    tcpPair(p);
    openCaller(p.releaseDoor());
    dynamic_cast<host::SocketLine*>(port.line)->io.stallMs = 200;
    EXPECT_THROW(
        for (int i = 0; i < 1000; ++i) COMSENDSTR(std::string(8192, 'x')), DoorExit);
    EXPECT_NE(screenText().find("Lost Carrier!"), std::string::npos);
}

TEST_F(SerialLines, AByteSentBeforeTheHangUpIsTakenAndTheNextWaitEndsTheCall) {
    FdPair p;
    unixPair(p);
    openCaller(p.releaseDoor());
    put(p.caller, "Q");
    close(p.caller);
    p.caller = -1;
    // One read takes the byte; the line's end is read when the next wait's poll reports it.
    EXPECT_EQ(COMEMPTY(), 0);
    EXPECT_EQ(ANYPEEK(), 'Q');
    EXPECT_EQ(COMRECV(), 'Q') << "the caller sent it while still there";
    EXPECT_THROW(waitForInput(WaitFor::either), DoorExit);
    EXPECT_NE(screenText().find("Lost Carrier!"), std::string::npos);
}

TEST_F(SerialLines, EverySendAndTakeTestsTheCarrierFirstEvenForAnEmptyString) {
    const struct { const char* what; void (*op)(); } cases[] = {
        {"COMSEND", [] { COMSEND('x'); }},
        {"COMSENDSTR", [] { COMSENDSTR("abc"); }},
        {"COMSENDSTR of nothing", [] { COMSENDSTR(""); }},
        {"COMRECV", [] { COMRECV(); }},
    };
    for (const auto& c : cases) {
        startAfresh();
        line = host::ScriptedLine{};
        connectCaller();
        line.feed("k");
        line.up = false;
        EXPECT_EQ(COMEMPTY(), 0) << c.what;  // looking tests nothing
        EXPECT_THROW(c.op(), DoorExit) << c.what;
        EXPECT_EQ(port.open, 0) << c.what;
        EXPECT_EQ(kit.localMode, 1) << c.what;
        EXPECT_EQ(line.sent, "") << c.what << ": nothing reaches a line without carrier";
        EXPECT_TRUE(line.closed) << c.what;
        EXPECT_NE(screenText().find("Lost Carrier!"), std::string::npos) << c.what;
    }
}

TEST_F(SerialLines, AnyWaitingLocalKeyAnswersAPeekBeforeTheLine) {
    // local key waiting -> ANYPEEK with "r" waiting on the line
    const struct { uint16_t word; int16_t peek; const char* what; } cases[] = {
        {charKey('l'), 'l', "a typed character"},
        {bioskey::f5, 0, "a key without a character code"},
        {bioskey::ctrlBreak, 0, "Ctrl-Break's all-zero word is still a key"},
    };
    for (const auto& c : cases) {
        connectCaller();
        line.incoming.clear();
        line.feed("r");
        typeKey(c.word);
        EXPECT_EQ(ANYPEEK(), c.peek) << c.what;
        KEYREAD();
        EXPECT_EQ(ANYPEEK(), 'r') << c.what << ": then the line";
        EXPECT_EQ(COMRECV(), 'r') << c.what;
    }
}
