// The caller on a serial device: a modem on /dev/ttyS*, a USB adapter, a DigiBoard channel, or a
// tty the BBS hands over. Raw 8 data bits, hardware flow control, carrier from the modem's DCD
// line, and DTR left raised when the door lets go (HUPCL off), so the BBS keeps the call.
//
// COM n is /dev/ttyS(n-1) unless the environment names another device for it:
//     MOSSCARD_COM1=/dev/ttyUSB0 mosscard
// and a DigiBoard channel is /dev/ttyD<channel> unless the environment gives another pattern:
//     MOSSCARD_DIGIBOARD=/dev/ttyn%d mosscard
#pragma once
#include <termios.h>

#include <cstdint>
#include <memory>
#include <string>

#include "host/caller_line.h"
#include "host/failure_codes.h"
#include "host/line_fd.h"

namespace host {

// The device for COM n (1-based): $MOSSCARD_COMn, else /dev/ttyS(n-1).
std::string comDevicePath(int comNumber);
// The device pattern of DigiBoard channels: $MOSSCARD_DIGIBOARD, else /dev/ttyD%d.
std::string digiDevicePattern();

// The rate a line runs at for a port rate. Up to 115,200 it is what the PC's UART makes of it:
// 115,200 divided by the whole divisor 115,200 / rate (14,400 stays 14,400, 33,600 becomes
// 38,400); above, the rate itself. 0 for a rate of 0, which no line can run at.
uint32_t lineRate(uint32_t rate);

// The termios constant for exactly this rate; 0 when the system has none (the line is then
// given the rate as a number).
speed_t ttySpeed(uint32_t rate);
uint32_t ttySpeedRate(speed_t speed);

// A line format in the layout of a UART's line control register, which the DigiBoard's and
// INT 14h's formats share: data bits - 5 in bits 0-1, two stop bits in bit 2, parity in bit 3,
// even (not odd) parity in bit 4. Parity: 0 none, 1 odd, 2 even.
uint8_t lineFlags(int parity, int dataBits, int stopBits);
// The termios character size, stop bit and parity flags for such a format.
tcflag_t formatFlags(uint8_t lineFlags);

// Raw mode with this line format at exactly `rate` (0 keeps the present rate) on any terminal.
bool setRawFormat(int fd, uint32_t rate, uint8_t lineFlags);

// A rate that has no termios constant, set on the open line (and read back); false when the
// device refuses it.
bool setCustomRate(int fd, uint32_t rate);
uint32_t lineOutputRate(int fd);

struct TtyLine final : CallerLine {
    FdIo io;
    bool owned = false;       // opened by the door (closed on close) or inherited from the BBS
    bool modemLines = true;   // false on a pseudo-terminal: carrier is then the hang-up alone
    termios original{};
    bool haveOriginal = false;
    SavedFlags flags;

    ~TtyLine() override { close(); }

    // Opens the device into `line`: 0, the errno of the open, or kNotTerminal.
    static int openDevice(const std::string& path, std::unique_ptr<TtyLine>& line);
    static std::unique_ptr<TtyLine> adopt(int fd);

    // Raw mode with the given line format (lineFlags) at exactly `rate`; a rate of 0 keeps the
    // line's present rate. Hardware flow control, carrier from DCD, DTR and RTS raised.
    bool configure(uint32_t rate, uint8_t lineFlags);

    bool carrier() override;
    size_t receive(uint8_t* buf, size_t max) override { return io.readSome(buf, max); }
    bool send(const uint8_t* data, size_t length) override { return io.writeAll(data, length); }
    int pollFd() const override { return io.inFd; }
    bool holding() const override { return !io.held.empty(); }
    void close() override;
};

}  // namespace host
