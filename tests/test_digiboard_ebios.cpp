// The DIGIBOARD and INT14/EBIOS openings on real descriptors: the boards' rate tables and
// every open result.
#include <fcntl.h>
#include <sys/stat.h>
#include <termios.h>

#include <cstdlib>

#include "door_fixture.h"
#include "host/line_socket.h"
#include "host/line_stdio.h"
#include "host/line_tty.h"
#include "line_pairs.h"
#include "scratch_dir.h"

namespace {
std::string lineType() {
    if (dynamic_cast<host::SocketLine*>(port.line)) return "telnet";
    if (dynamic_cast<host::TtyLine*>(port.line)) return "tty";
    if (dynamic_cast<host::StdioLine*>(port.line)) return "plain";
    return "";
}

speed_t outputSpeed(int fd) {
    termios t{};
    tcgetattr(fd, &t);
    return cfgetospeed(&t);
}

class DigiEbios : public DoorTest {
protected:
    const ScratchDir scratch{false};
    const std::string& dir = scratch.path;
    void TearDown() override {
        COMCLOSE();
        DoorTest::TearDown();
    }
};
}  // namespace

TEST(RateTables, DigiboardIndexAndEbiosCode) {
    // rate -> the DigiBoard's index (-1: refused) and the INT 14h rate code (0: refused)
    const struct { int32_t rate; int16_t digi; uint8_t ebios; } cases[] = {
        {2400, 6, 0x05},  {600, 4, 0},       {57600, 0, 0x0A}, {38400, 18, 0x09}, {19200, 17, 0x08},
        {300, 3, 0x02},   {1200, 5, 0x04},   {9600, 8, 0x07},  {110, 1, 0},       {50, 9, 0},
        {2000, 14, 0},    {7200, 16, 0},     {115200, -1, 0},  {49664, -1, 0},    {14400, -1, 0},
        {0, -1, 0},       {-2400, -1, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(digiRateIndex(c.rate), c.digi) << c.rate;
        EXPECT_EQ(ebiosRateCode(c.rate), c.ebios) << c.rate;
    }
    EXPECT_EQ(host::lineFlags(0, 8, 1), 0x03) << "the door's format: 8 data bits, no parity, 1 stop bit";
}

TEST_F(DigiEbios, DigiopenResults) {
    FdPair p;
    const std::string slave = ptyPair(p);
    ASSERT_FALSE(slave.empty());
    // rate, device -> result, the rate the line runs at, what the sysop is told
    const struct { int32_t rate; std::string device; int16_t result; uint32_t runsAt; std::string failure; } cases[] = {
        {2400, slave, 0, 2400, ""},
        {600, slave, 0, 600, ""},
        {2000, slave, 0, 2000, ""},  // the board's rate exactly, not what a UART's divisor makes of it
        {115200, slave, 3, 0, "115200 bits per second is not in the DigiBoard's rate table."},
        {14400, slave, 3, 0, "14400 bits per second is not in the DigiBoard's rate table."},
        {2400, dir + "/ttyD3", 1, 0, dir + "/ttyD3: No such file or directory"},
        {2400, "/dev/null", 1, 0, "/dev/null is not a terminal."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.rate) + " " + c.device);
        port = PortState{};
        EXPECT_EQ(DIGIOPEN(0xD000, 0x108, 3, c.rate, 0, 8, 1, c.device), c.result);
        EXPECT_EQ(port.digiMemory, 0xD000);
        EXPECT_EQ(port.digiPort, 0x108);
        EXPECT_EQ(port.portNumber, 3);
        if (c.result == 0) {
            EXPECT_EQ(port.open, 1);
            EXPECT_EQ(port.interfaceType, 1);
            EXPECT_EQ(lineType(), "tty");
            EXPECT_EQ(host::lineOutputRate(p.door), c.runsAt);
        } else {
            EXPECT_EQ(port.open, 0);
            EXPECT_EQ(port.interfaceType, 0);
            EXPECT_EQ(port.failure, c.failure);
        }
        COMCLOSE();
        EXPECT_EQ(port.open, 0);
    }
}

TEST_F(DigiEbios, EbiosopenResults) {
    FdPair tty, sock;
    ptyPair(tty);
    unixPair(sock);
    int pipeFds[2];
    ASSERT_EQ(pipe(pipeFds), 0);
    const int file = open((dir + "/player.dat").c_str(), O_RDWR | O_CREAT, 0600);
    const int directory = open(dir.c_str(), O_RDONLY);
    for (int fd : {tty.door, sock.door, pipeFds[0], file, directory}) inherited(fd);
    const auto named = [](int fd) { return "INT14/EBIOS channel " + std::to_string(fd); };
    // descriptor, rate -> result, the line it becomes, what the sysop is told
    const struct { int fd; int32_t rate; int16_t result; std::string type; std::string failure; } cases[] = {
        {tty.door, 2400, 0, "tty", ""},
        {tty.door, 57600, 0, "tty", ""},
        {tty.door, 600, 3, "", named(tty.door) + " is a terminal, and 600 bits per second has no INT14/EBIOS rate code."},
        {tty.door, 115200, 3, "", named(tty.door) + " is a terminal, and 115200 bits per second has no INT14/EBIOS rate code."},
        {sock.door, 600, 0, "telnet", ""},      // a socket has no rate
        {sock.door, 115200, 0, "telnet", ""},
        {pipeFds[0], 600, 0, "plain", ""},
        {999, 2400, 1, "", named(999) + " is not an open descriptor."},
        {-3, 2400, 1, "", named(-3) + " is not an open descriptor."},
        {file, 2400, 2, "", named(file) + " is a regular file, not a line."},
        {directory, 2400, 2, "", named(directory) + " is a directory, not a line."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.fd) + " at " + std::to_string(c.rate));
        // The door closes a socket it lets go (the BBS keeps its own copy): give it a copy.
        const int fd = c.type == "telnet" ? dup(c.fd) : c.fd;
        port = PortState{};
        EXPECT_EQ(EBIOSOPEN(static_cast<int16_t>(fd), c.rate, 0, 8, 1), c.result);
        EXPECT_EQ(port.portNumber, fd);
        EXPECT_EQ(lineType(), c.type);
        EXPECT_EQ(port.interfaceType, c.result == 0 ? 2 : 0);
        if (c.type == "tty") {
            EXPECT_EQ(outputSpeed(fd), c.rate == 2400 ? static_cast<speed_t>(B2400) : static_cast<speed_t>(B57600));
        }
        if (c.result != 0) {
            EXPECT_EQ(port.failure, c.failure);
        }
        COMCLOSE();
    }
    for (int fd : {pipeFds[0], pipeFds[1], file, directory}) close(fd);
}
