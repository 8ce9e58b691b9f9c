// The Linux lines on real descriptors: telnet on a socket, a pseudo-terminal as a serial line,
// standard input and output; hang-ups, resets, a caller who stops reading, floods.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <random>
#include <thread>

#include "host/line_socket.h"
#include "host/line_stdio.h"
#include "host/line_tty.h"
#include "host/machine.h"
#include "line_pairs.h"
#include "scratch_dir.h"

namespace {
constexpr uint8_t k8N1 = 0x03;  // line flags: 8 data bits, no parity, 1 stop bit

std::string takeAll(host::CallerLine& line, size_t max = 2399) {
    std::string got;
    uint8_t buf[4096];
    for (int quiet = 0; quiet < 3;) {
        const size_t n = line.receive(buf, max);
        if (n == 0) {
            ++quiet;
            pollfd p{line.pollFd(), POLLIN, 0};
            poll(&p, 1, 20);
            continue;
        }
        quiet = 0;
        got.append(reinterpret_cast<char*>(buf), n);
    }
    return got;
}

bool sendText(host::CallerLine& line, const std::string& s) {
    return line.send(reinterpret_cast<const uint8_t*>(s.data()), s.size());
}

const std::string IAC = "\xff", DO = "\xfd", DONT = "\xfe", WILL = "\xfb", WONT = "\xfc", SB = "\xfa",
                  SE = "\xf0";
// IAC SB COMPRESS2 IAC SE, then a zlib stream that inflates to 3,000 bytes.
const std::string kCompressStart = "\xff\xfa\x56\xff\xf0";
const std::string kZlibTail = std::string("\x78\xda\xed\xc1\x31\x01\x00\x00\x00\xc2\xa0\xda\x8b\x6f\x0d\x0f"
                                          "\xa0\x00\x00\x80\x77\x03\x6c\xe4\x7e\x8c", 26);
const std::string ECHO_ = "\x01", SGA = "\x03", NAWS = "\x1f", TTYPE = "\x18", BINARY = std::string(1, '\0');
}  // namespace

TEST(SocketLine, TelnetInputTable) {
    const struct { std::string fromClient, keys, answer; const char* what; } cases[] = {
        {"hello", "hello", "", "plain keys"},
        {"a" + IAC + IAC + "b", "a\xff" "b", "", "a doubled 0xFF is one key"},
        {std::string("\r\0x", 3), "\rx", "", "CR NUL arrives as CR"},
        {"\r\nx", "\rx", "", "CR LF arrives as CR"},
        {"\n", "\n", "", "a lone LF stays"},
        {"\r\r\n", "\r\r", "", "only the byte right after a CR is dropped"},
        {IAC + DO + ECHO_ + "k", "k", IAC + WILL + ECHO_, "the door echoes"},
        {IAC + DO + SGA, "", IAC + WILL + SGA, "no go-aheads"},
        {IAC + WILL + BINARY, "", IAC + DO + BINARY, "binary from the client"},
        {IAC + WILL + NAWS, "", IAC + DONT + NAWS, "other options refused"},
        {IAC + DO + TTYPE, "", IAC + WONT + TTYPE, "other options refused"},
        {IAC + SB + NAWS + std::string("\0\x50\0\x19", 4) + IAC + SE + "z", "z", "", "subnegotiation dropped"},
        {IAC + "\xf1" + IAC + "\xf6" + "q", "q", "", "NOP and AYT never become keys"},
        {IAC + SB + "\x01" + IAC + IAC + IAC + SE + "y", "y", "", "an escaped 0xFF inside a subnegotiation"},
        {IAC + SB + "\x01" + "x" + IAC + DO + ECHO_ + "w", "w", IAC + WILL + ECHO_,
         "a command cuts a subnegotiation short and still counts"},
        {kCompressStart + kZlibTail, kZlibTail, "", "a compression start is no start: nothing is inflated"},
    };
    for (const auto& c : cases) {
        FdPair p;
        unixPair(p);
        host::SocketLine line(p.releaseDoor());
        put(p.caller, c.fromClient);
        EXPECT_EQ(takeAll(line), c.keys) << c.what;
        EXPECT_EQ(drain(p.caller, 20), c.answer) << c.what;
        EXPECT_TRUE(line.carrier()) << c.what;
    }
}

TEST(SocketLine, NoDecoderOutputEverOutgrowsTheCallersBuffer) {
    // The compression start repeated: had it been inflated, each would make 3,000 keys.
    FdPair p;
    unixPair(p);
    host::SocketLine line(p.releaseDoor());
    std::string attack;
    for (int i = 0; i < 40; ++i) attack += kCompressStart + kZlibTail;
    put(p.caller, attack);
    std::string got;
    uint8_t buf[16 + 64];
    buf[16] = 0xA5;
    for (int quiet = 0; quiet < 3;) {
        const size_t n = line.receive(buf, 16);
        ASSERT_LE(n, 16u);
        ASSERT_EQ(buf[16], 0xA5) << "written past the room it was given";
        got.append(reinterpret_cast<char*>(buf), n);
        if (n == 0) {
            ++quiet;
            pollfd w{line.pollFd(), POLLIN, 0};
            poll(&w, 1, 20);
        }
    }
    std::string want;
    for (int i = 0; i < 40; ++i) want += kZlibTail;
    EXPECT_EQ(got, want);
}

TEST(SocketLine, CommandsCutBetweenReadsStillDecode) {
    FdPair p;
    unixPair(p);
    host::SocketLine line(p.releaseDoor());
    put(p.caller, "a" + IAC);
    EXPECT_EQ(takeAll(line), "a");
    put(p.caller, DO);
    EXPECT_EQ(takeAll(line), "");
    put(p.caller, ECHO_ + "b\r");
    EXPECT_EQ(takeAll(line), "b\r");
    put(p.caller, std::string(1, '\0') + "c");
    EXPECT_EQ(takeAll(line), "c") << "the NUL after a CR of the previous read is still dropped";
    EXPECT_EQ(drain(p.caller, 20), IAC + WILL + ECHO_);
    put(p.caller, "d" + IAC);
    EXPECT_EQ(takeAll(line), "d");
    put(p.caller, SB + "\x56" + IAC);
    EXPECT_EQ(takeAll(line), "");
    put(p.caller, SE + kZlibTail);
    EXPECT_EQ(takeAll(line), kZlibTail) << "a subnegotiation cut between reads is still cut out";
}

TEST(SocketLine, OutputDoublesFFInOneWriteAndLeavesTheRestAlone) {
    FdPair p;
    unixPair(p);
    host::SocketLine line(p.releaseDoor());
    std::string screen;
    for (int i = 0; i < 2900; ++i) screen += static_cast<char>(i % 256);
    ASSERT_TRUE(sendText(line, screen));
    std::string want;
    for (char c : screen) want += (c == '\xff') ? std::string("\xff\xff") : std::string(1, c);
    EXPECT_EQ(drain(p.caller), want);
    ASSERT_TRUE(sendText(line, "no 0xFF\r\n"));
    EXPECT_EQ(drain(p.caller), "no 0xFF\r\n");
}

TEST(SocketLine, NegotiationAsksForBinaryEchoAndNoGoAhead) {
    FdPair p;
    unixPair(p);
    host::SocketLine line(p.releaseDoor());
    line.negotiate();
    EXPECT_EQ(drain(p.caller, 20), IAC + WILL + ECHO_ + IAC + WILL + SGA + IAC + DO + SGA + IAC + WILL + BINARY +
                                       IAC + DO + BINARY);
    put(p.caller, IAC + DO + ECHO_ + IAC + WILL + SGA + "x");  // the client agrees
    EXPECT_EQ(takeAll(line), "x");
    EXPECT_EQ(drain(p.caller, 20), "") << "agreement needs no answer";
}

TEST(SocketLine, EndOfFileResetAndBrokenPipeAreALostCarrier) {
    {
        FdPair p;
        unixPair(p);
        host::SocketLine line(p.releaseDoor());
        put(p.caller, "last");
        close(p.caller);
        p.caller = -1;
        EXPECT_EQ(takeAll(line), "last") << "what came before the hang-up is kept";
        EXPECT_FALSE(line.carrier());
    }
    {
        FdPair p;
        tcpPair(p);
        ASSERT_GE(p.door, 0);
        host::SocketLine line(p.releaseDoor());
        linger l{1, 0};  // close with a reset
        setsockopt(p.caller, SOL_SOCKET, SO_LINGER, &l, sizeof l);
        close(p.caller);
        p.caller = -1;
        takeAll(line);
        EXPECT_FALSE(line.carrier());
    }
    {
        FdPair p;
        unixPair(p);
        host::SocketLine line(p.releaseDoor());
        close(p.caller);  // nobody reads any more: the write fails with EPIPE, the door lives on
        p.caller = -1;
        EXPECT_FALSE(sendText(line, "anyone there?"));
        EXPECT_FALSE(line.carrier());
    }
}

TEST(SocketLine, ACallerWhoStopsReadingEndsTheCallAfterTheStallLimit) {
    FdPair p;
    tcpPair(p);
    ASSERT_GE(p.door, 0);
    host::SocketLine line(p.releaseDoor());
    line.io.stallMs = 300;
    const std::string screen(1 << 16, 'x');
    const auto start = std::chrono::steady_clock::now();
    bool ok = true;
    for (int i = 0; i < 200 && ok; ++i) ok = sendText(line, screen);  // far more than the buffers hold
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_FALSE(ok);
    EXPECT_FALSE(line.carrier());
    EXPECT_GE(took, std::chrono::milliseconds(300));
    EXPECT_LT(took, std::chrono::seconds(5));
}

namespace {
// The system clock, counting the waits of a send.
struct CountingClock final : host::Clock {
    int polls = 0;
    host::LocalTime now() override { return host::systemClock().now(); }
    int64_t steadyMs() override { return host::systemClock().steadyMs(); }
    unsigned waitFds(std::span<const int> fds, int ms) override { return host::systemClock().waitFds(fds, ms); }
    int pollLine(std::span<pollfd> set, int ms) override {
        ++polls;
        return host::systemClock().pollLine(set, ms);
    }
};
}  // namespace

TEST(SocketLine, AWakeUpThatIsNoEndRequestNeitherSpinsASendNorIsLost) {
    // A resize while a send waits for room: the send sleeps on, and the input wait still hears of it.
    host::installSignalHandlers();
    host::drainSignalFd();
    CountingClock counting;
    host::machine.clock = &counting;
    FdPair p;
    tcpPair(p);
    ASSERT_GE(p.door, 0);
    host::SocketLine line(p.releaseDoor());
    line.io.stallMs = 300;
    host::wakeWaits();
    const std::string screen(1 << 16, 'x');
    bool ok = true;
    for (int i = 0; i < 200 && ok; ++i) ok = sendText(line, screen);
    host::machine.clock = &host::systemClock();
    EXPECT_FALSE(ok) << "the stall limit still ends the call";
    EXPECT_LT(counting.polls, 20) << "the send spun on the signal descriptor";
    pollfd wake{host::signalFd(), POLLIN, 0};
    EXPECT_EQ(poll(&wake, 1, 0), 1) << "the wake-up was lost";
    host::drainSignalFd();
}

TEST(SocketLine, AMegabyteOfHostileBytesNeitherCrashesNorGrows) {
    FdPair p;
    unixPair(p);
    host::SocketLine line(p.releaseDoor());
    std::mt19937 rng(6);
    std::string flood(1 << 20, '\0');
    for (char& c : flood) c = static_cast<char>(rng() % 4 == 0 ? 0xFF : rng() & 0xFF);
    // Long subnegotiations that never end, and a burst of option requests.
    flood += IAC + SB + std::string(100000, 'n');
    for (int i = 0; i < 2000; ++i) flood += IAC + DO + static_cast<char>(i % 250);
    size_t keys = 0;
    uint8_t buf[2399];
    size_t sent = 0;
    while (sent < flood.size()) {
        const ssize_t n = send(p.caller, flood.data() + sent, flood.size() - sent, MSG_DONTWAIT);
        if (n > 0) sent += static_cast<size_t>(n);
        keys += line.receive(buf, sizeof buf);
        drain(p.caller, 0);  // the answers, so the door never stalls on them
    }
    for (size_t n; (n = line.receive(buf, sizeof buf)) > 0;) keys += n;
    EXPECT_GT(keys, 0u);
    EXPECT_LT(keys, flood.size());
    EXPECT_LE(line.decoded.capacity(), 8192u) << "decoded keys are bounded by one read";
    EXPECT_TRUE(line.carrier());
    put(p.caller, IAC + SE + "end");  // the line still works afterwards
    EXPECT_NE(takeAll(line).find("end"), std::string::npos);
}

TEST(SocketLine, AdoptRefusesWhatIsNoSocket) {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    EXPECT_EQ(host::SocketLine::adopt(fds[0]), nullptr);
    EXPECT_EQ(host::SocketLine::adopt(-1), nullptr);
    close(fds[0]);
    close(fds[1]);
}

TEST(TtyLine, RatesMapToTheWholeSpeed) {
    // port rate -> the rate the line runs at (115,200 over a whole divisor up to 115,200), and
    // its termios constant (0: none, the rate is set as a number)
    const struct { uint32_t rate, runsAt; speed_t speed; } cases[] = {
        {300, 300, B300},          {2400, 2400, B2400},       {9600, 9600, B9600},
        {19200, 19200, B19200},    {38400, 38400, B38400},    {57600, 57600, B57600},
        {115200, 115200, B115200},  // not cut to 16 bits (57,600)
        {230400, 230400, B230400}, {250000, 250000, 0},       // above 115,200: the rate itself
        {14400, 14400, 0},         {28800, 28800, 0},         // divisors 8 and 4: exact
        {33600, 38400, B38400},    {12000, 12800, 0},         // divisors 3 and 9, remainder dropped
        {76800, 115200, B115200},  {0, 0, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(host::lineRate(c.rate), c.runsAt) << c.rate;
        EXPECT_EQ(host::ttySpeed(host::lineRate(c.rate)), c.speed) << c.rate;
    }
    EXPECT_EQ(host::ttySpeedRate(B115200), 115200u);
}

namespace {
// A new pseudo-terminal pair, its door's end opened as a caller's line; nullptr when it cannot be.
std::unique_ptr<host::TtyLine> ptyLine(FdPair& p) {
    const std::string slave = ptyPair(p);
    std::unique_ptr<host::TtyLine> line;
    if (!slave.empty()) host::TtyLine::openDevice(slave, line);
    return line;
}
}  // namespace

TEST(TtyLine, ALineRunsAtTheRateItsDivisorGives) {
    FdPair p;
    auto line = ptyLine(p);
    ASSERT_NE(line, nullptr);
    const struct { uint32_t rate, runsAt; } cases[] = {
        {14400, 14400}, {28800, 28800}, {33600, 38400}, {2400, 2400}, {12000, 12800}, {115200, 115200},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(line->configure(host::lineRate(c.rate), k8N1)) << c.rate;
        EXPECT_EQ(host::lineOutputRate(line->io.inFd), c.runsAt) << c.rate;
        termios t{};
        ASSERT_EQ(tcgetattr(line->io.inFd, &t), 0);
        EXPECT_EQ(t.c_cflag & HUPCL, 0u) << c.rate;
    }
}

TEST(TtyLine, ADeviceOpenedByTheDoorNeverHangsUpOnClose) {
    FdPair p;
    const std::string slave = ptyPair(p);
    ASSERT_FALSE(slave.empty());
    termios t{};
    ASSERT_EQ(tcgetattr(p.door, &t), 0);
    t.c_cflag |= HUPCL;  // as a serial port comes after boot
    ASSERT_EQ(tcsetattr(p.door, TCSANOW, &t), 0);
    std::unique_ptr<host::TtyLine> line;
    ASSERT_EQ(host::TtyLine::openDevice(slave, line), 0);
    ASSERT_EQ(tcgetattr(line->io.inFd, &t), 0);
    EXPECT_EQ(t.c_cflag & HUPCL, 0u) << "off before any line format is set, so a refused format still leaves DTR up";
}

TEST(TtyLine, ComPortsNameTtySUnlessTheSysopSaysOtherwise) {
    unsetenv("MOSSCARD_COM2");
    EXPECT_EQ(host::comDevicePath(1), "/dev/ttyS0");
    EXPECT_EQ(host::comDevicePath(4), "/dev/ttyS3");
    setenv("MOSSCARD_COM2", "/dev/ttyUSB0", 1);
    EXPECT_EQ(host::comDevicePath(2), "/dev/ttyUSB0");
    unsetenv("MOSSCARD_COM2");
}

TEST(TtyLine, RawEightBitsFlowControlNoHangUpOnCloseAndTheFullRate) {
    FdPair p;
    auto line = ptyLine(p);
    ASSERT_NE(line, nullptr);
    ASSERT_TRUE(line->configure(115200, k8N1));
    termios t{};
    ASSERT_EQ(tcgetattr(line->io.inFd, &t), 0);
    EXPECT_EQ(cfgetospeed(&t), static_cast<speed_t>(B115200));
    EXPECT_EQ(t.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
    EXPECT_EQ(t.c_cflag & (PARENB | CSTOPB | HUPCL | CLOCAL), 0u);
    EXPECT_NE(t.c_cflag & CRTSCTS, 0u);
    EXPECT_EQ(t.c_lflag & (ICANON | ECHO | ISIG), 0u);
    EXPECT_EQ(t.c_oflag & OPOST, 0u);
    EXPECT_EQ(t.c_iflag & (ICRNL | IXON), 0u);
    ASSERT_TRUE(line->configure(2400, host::lineFlags(2, 7, 1)));
    ASSERT_EQ(tcgetattr(line->io.inFd, &t), 0);
    EXPECT_EQ(cfgetospeed(&t), static_cast<speed_t>(B2400));
    // (A pseudo-terminal always keeps 8 bits without parity, so the format itself shows only on
    // a UART: LineFormatsInTheUartLayout checks the flags it is given.)
}

TEST(TtyLine, LineFormatsInTheUartLayout) {
    // parity (0 none, 1 odd, 2 even), data bits, stop bits -> line flags -> termios flags
    const struct { int parity, data, stop; uint8_t flags; tcflag_t termios; } cases[] = {
        {0, 8, 1, 0x03, CS8},
        {2, 8, 1, 0x1B, CS8 | PARENB},
        {1, 7, 1, 0x0A, CS7 | PARENB | PARODD},
        {0, 5, 2, 0x04, CS5 | CSTOPB},
        {2, 6, 2, 0x1D, CS6 | CSTOPB | PARENB},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(host::lineFlags(c.parity, c.data, c.stop), c.flags) << c.parity << c.data << c.stop;
        EXPECT_EQ(host::formatFlags(c.flags), c.termios) << int(c.flags);
    }
}

TEST(TtyLine, BytesBothWaysAndTheHangUpOfAPseudoTerminal) {
    FdPair p;
    auto line = ptyLine(p);
    ASSERT_NE(line, nullptr);
    ASSERT_TRUE(line->configure(38400, k8N1));
    put(p.caller, std::string("\x00\r\n\x03\xff", 5));
    EXPECT_EQ(takeAll(*line), std::string("\x00\r\n\x03\xff", 5)) << "raw: nothing translated";
    ASSERT_TRUE(sendText(*line, "\r\n\x1b[2J\xdb"));
    EXPECT_EQ(drain(p.caller), "\r\n\x1b[2J\xdb");
    EXPECT_TRUE(line->carrier());
    close(p.caller);  // the caller's side goes away
    p.caller = -1;
    takeAll(*line);
    EXPECT_FALSE(line->carrier());
}

TEST(TtyLine, ATerminalThatAnswersEverythingItReceivesNeverDeadlocksASend) {
    // The caller's terminal writes back every byte it receives, slowly, and blocks while the door
    // does not read: a send must keep taking its answers or both sides wait for ever.
    FdPair p;
    auto line = ptyLine(p);
    ASSERT_NE(line, nullptr);
    ASSERT_TRUE(line->configure(38400, k8N1));
    struct termios t{};
    tcgetattr(p.caller, &t);
    cfmakeraw(&t);
    tcsetattr(p.caller, TCSANOW, &t);
    line->io.stallMs = 3000;
    std::string screen(1 << 19, '\0');
    for (size_t i = 0; i < screen.size(); ++i) screen[i] = static_cast<char>('A' + i % 26);
    std::atomic<bool> stop{false};
    std::atomic<size_t> echoed{0};
    fcntl(p.caller, F_SETFL, fcntl(p.caller, F_GETFL) | O_NONBLOCK);
    std::thread terminal([&] {
        char buf[4096];
        while (!stop) {
            pollfd in{p.caller, POLLIN, 0};
            if (poll(&in, 1, 50) <= 0) continue;
            const ssize_t n = read(p.caller, buf, sizeof buf);
            if (n < 0 && errno == EAGAIN) continue;
            if (n <= 0) break;
            // Stuck while the door's side is full, as such a terminal is (until the test ends).
            for (ssize_t done = 0; done < n && !stop;) {
                pollfd out{p.caller, POLLOUT, 0};
                if (poll(&out, 1, 50) <= 0) continue;
                const ssize_t w = write(p.caller, buf + done, static_cast<size_t>(n - done));
                if (w > 0) done += w;
            }
            echoed += static_cast<size_t>(n);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });
    const bool sent = sendText(*line, screen);
    stop = true;
    terminal.join();
    EXPECT_TRUE(sent) << "the send stalled after " << echoed << " bytes had come back";
    EXPECT_TRUE(line->carrier());
    const std::string answers = takeAll(*line, 1 << 16);
    EXPECT_GE(answers.size(), host::FdIo::kHeldMax) << "what came back meanwhile is kept, up to the bound";
    EXPECT_EQ(answers.substr(0, host::FdIo::kHeldMax), screen.substr(0, host::FdIo::kHeldMax));
}

TEST(TtyLine, DevicesThatCannotServeAreRefused) {
    std::unique_ptr<host::TtyLine> line;
    EXPECT_EQ(host::TtyLine::openDevice("/nonexistent/ttyS9", line), ENOENT);
    EXPECT_EQ(line, nullptr);
    const ScratchDir scratch(false);
    const std::string plain = scratch.path + "/plain";
    const int fd = open(plain.c_str(), O_RDWR | O_CREAT, 0600);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(host::TtyLine::openDevice(plain, line), host::kNotTerminal) << "a plain file is no serial line";
    EXPECT_EQ(line, nullptr);
    EXPECT_EQ(host::TtyLine::adopt(fd), nullptr);
    close(fd);
}

TEST(TtyLine, AnAdoptedTtyIsGivenBackAsFound) {
    FdPair p;
    ptyPair(p);
    termios before{};
    tcgetattr(p.door, &before);
    const int flagsBefore = fcntl(p.door, F_GETFL);
    {
        auto line = host::TtyLine::adopt(p.door);
        ASSERT_NE(line, nullptr);
        ASSERT_TRUE(line->configure(0, k8N1));
        line->close();
    }
    termios after{};
    tcgetattr(p.door, &after);
    EXPECT_EQ(fcntl(p.door, F_GETFL), flagsBefore);
    EXPECT_EQ(after.c_lflag, before.c_lflag);
    EXPECT_EQ(after.c_cflag, before.c_cflag);
    EXPECT_NE(fcntl(p.door, F_GETFD), -1) << "the BBS's descriptor stays open";
}

TEST(StdioLine, RawForTheCallAndGivenBackAfter) {
    FdPair p;
    ptyPair(p);
    termios before{};
    tcgetattr(p.door, &before);
    ASSERT_NE(before.c_lflag & ICANON, 0u);
    {
        host::StdioLine line(p.door, p.door);
        termios during{};
        tcgetattr(p.door, &during);
        EXPECT_EQ(during.c_lflag & (ICANON | ECHO | ISIG), 0u);
        put(p.caller, "q\r");
        EXPECT_EQ(takeAll(line), "q\r");
        ASSERT_TRUE(sendText(line, "\x1b[1;1H\xc4"));
        EXPECT_EQ(drain(p.caller), "\x1b[1;1H\xc4");
    }
    termios after{};
    tcgetattr(p.door, &after);
    EXPECT_EQ(after.c_lflag, before.c_lflag);
    EXPECT_EQ(fcntl(p.door, F_GETFL) & O_NONBLOCK, 0);
}

TEST(StdioLine, EndOfInputIsALostCarrierAndPipesAreGivenBack) {
    int in[2], out[2];
    ASSERT_EQ(pipe(in), 0);
    ASSERT_EQ(pipe(out), 0);
    {
        host::StdioLine line(in[0], out[1]);
        put(in[1], "ab");
        close(in[1]);
        EXPECT_EQ(takeAll(line), "ab");
        EXPECT_FALSE(line.carrier());
    }
    EXPECT_EQ(fcntl(in[0], F_GETFL) & O_NONBLOCK, 0);
    EXPECT_EQ(fcntl(out[1], F_GETFL) & O_NONBLOCK, 0);
    close(in[0]);
    close(out[0]);
    close(out[1]);
}
