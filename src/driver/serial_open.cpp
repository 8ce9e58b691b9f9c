// Opening the caller's line: COM n and DigiBoard channels on their tty devices, INT14/EBIOS
// channels and lines the BBS hands over on inherited descriptors.
#include <iterator>

#include "driver/line_choice.h"
#include "driver/local_page.h"
#include "driver/serial.h"
#include "host/failure_codes.h"
#include "host/line_socket.h"
#include "host/line_stdio.h"
#include "host/line_tty.h"
#include "host/machine.h"
#include "host/tcp_connect.h"

namespace {
constexpr uint8_t k8N1 = 0x03;  // line flags: 8 data bits, no parity, 1 stop bit
constexpr int kConnectMs = 10000;  // a BBS's server that has not answered by then is not there

void attachOwned(std::unique_ptr<host::CallerLine> line, int16_t interfaceType) {
    host::CallerLine* raw = line.get();
    COMATTACH(raw, interfaceType);
    port.ownedLine = std::move(line);
}

int16_t refuse(int16_t result, std::string why) {
    port.failure = std::move(why);
    return result;
}

std::string bitsPerSecond(int32_t rate) { return std::to_string(rate) + " bits per second"; }

// Opens a serial device; 0, else the refusal with the device's problem in the sysop's words.
int16_t openDevice(const std::string& device, std::unique_ptr<host::TtyLine>& line) {
    const int err = host::TtyLine::openDevice(device, line);
    if (err == 0) return 0;
    return refuse(1, err == host::kNotTerminal ? device + " is not a terminal." : device + ": " + host::systemReason(err));
}

// A line on the door's standard input or output takes that terminal from the sysop's screen.
void claimStandardStreams(int inFd, int outFd) {
    if (inFd <= 1 || outFd <= 1) shutDownSysopConsole();
}

// How INT14/EBIOS sets a terminal up; a line handed over by the BBS keeps the BBS's settings.
struct EbiosFormat {
    int32_t rate;
    uint8_t flags;
};

// A line that something outside the door holds open, opened by what it is: a socket speaks
// telnet, a terminal is a serial line, a pipe carries plain bytes. Standard input and output
// (inFd 0, outFd 1) always carry plain bytes, as the BBS's own connection does.
int16_t openInherited(int inFd, int outFd, const std::string& named, const std::string& advice,
                      const EbiosFormat* ebios) {
    host::FdKind kind = host::inheritedFdKind(inFd);
    if (outFd != inFd && host::inheritedFdKind(outFd) == host::FdKind::NotOpen) kind = host::FdKind::NotOpen;
    switch (kind) {
    case host::FdKind::NotOpen:
        return refuse(1, named + " is not an open descriptor." + (advice.empty() ? "" : " " + advice));
    case host::FdKind::Regular:
    case host::FdKind::Directory:
        return refuse(2, named + (kind == host::FdKind::Regular ? " is a regular file" : " is a directory") +
                             ", not a line.");
    case host::FdKind::Tty:
        if (ebios && ebiosRateCode(ebios->rate) == 0)
            return refuse(3, named + " is a terminal, and " + bitsPerSecond(ebios->rate) +
                                 " has no INT14/EBIOS rate code.");
        break;
    case host::FdKind::Socket:
    case host::FdKind::Stream: break;
    }
    claimStandardStreams(inFd, outFd);
    // INT14/EBIOS runs a terminal at its rate code's rate; the BBS's terminal keeps its rate.
    const uint32_t rate = ebios ? static_cast<uint32_t>(ebios->rate) : 0;
    const uint8_t flags = ebios ? ebios->flags : k8N1;
    if (kind == host::FdKind::Socket && inFd == outFd) {
        auto line = host::SocketLine::adopt(inFd);
        if (!line) return refuse(1, named + ": the telnet decoder could not start.");
        attachOwned(std::move(line), lineinterface::int14);
    } else if (kind == host::FdKind::Tty && inFd == outFd) {
        auto line = host::TtyLine::adopt(inFd);
        if (!line || !line->configure(rate, flags)) return refuse(3, named + " refused its rate or line format.");
        attachOwned(std::move(line), lineinterface::int14);
    } else {
        auto line = std::make_unique<host::StdioLine>(inFd, outFd);
        if (kind == host::FdKind::Tty && !host::setRawFormat(inFd, rate, flags))
            return refuse(3, named + " refused its rate or line format.");
        attachOwned(std::move(line), lineinterface::int14);
    }
    return 0;
}

// The DigiBoard's rate table; a rate's index is its position.
constexpr int32_t kDigiRates[] = {57600, 110,  150,  300,  600,  1200, 2400, 4800, 9600, 50,
                                  75,    134,  200,  1800, 2000, 3600, 7200, 19200, 38400};

struct RateCode {
    int32_t rate;
    uint8_t code;
};
constexpr RateCode kEbiosCodes[] = {{300, 0x02},   {1200, 0x04},  {2400, 0x05},  {4800, 0x06},
                                    {9600, 0x07},  {19200, 0x08}, {38400, 0x09}, {57600, 0x0A}};
}  // namespace

int16_t digiRateIndex(int32_t rate) {
    for (size_t i = 0; i < std::size(kDigiRates); ++i)
        if (kDigiRates[i] == rate) return static_cast<int16_t>(i);
    return -1;
}

uint8_t ebiosRateCode(int32_t rate) {
    for (const RateCode& c : kEbiosCodes)
        if (c.rate == rate) return c.code;
    return 0;
}

int16_t COMOPEN(int16_t comIndex, int32_t rate, int16_t irq, uint16_t base, const std::string& device) {
    port.interfaceType = lineinterface::standard;
    port.head = port.tail = 0;
    // COM1 and COM2 have fixed addresses; COM3 and COM4 take theirs from the configuration and
    // must name an IRQ the PC's first interrupt controller serves. Linux needs neither, but a
    // configuration the door would refuse on a PC is refused here too.
    if (comIndex < 0 || comIndex > 3)
        return refuse(1, "COM" + std::to_string(comIndex + 1) + " is not a port (COM1 to COM4).");
    if (comIndex >= 2 && (irq < 2 || irq > 7))
        return refuse(1, "COM" + std::to_string(comIndex + 1) + " needs an interrupt line from 2 to 7 "
                         "(configuration line 3).");
    // A rate of 0 has no divisor (and on a tty it would hang the line up).
    if (rate <= 0) return refuse(1, "The drop file gives the port no rate.");
    port.comIndex = comIndex;
    port.rate = static_cast<uint32_t>(rate);
    port.irq = comIndex == 0 ? 4 : comIndex == 1 ? 3 : irq;
    port.base = comIndex == 0 ? 0x3F8 : comIndex == 1 ? 0x2F8 : base;
    std::unique_ptr<host::TtyLine> line;
    if (const int16_t refused = openDevice(device, line)) return refused;
    attachOwned(std::move(line), lineinterface::standard);
    return 0;
}

int16_t COMFORMAT(int16_t parity, int16_t dataBits) {
    if (!port.open) return 1;
    const int8_t p = static_cast<int8_t>(parity & 0xFF), d = static_cast<int8_t>(dataBits & 0xFF);
    // Above 1 or above 8 as designed; below 5 data bits no line can carry either.
    if (p > 1 || d > 8 || d < 5) return 2;
    auto* tty = dynamic_cast<host::TtyLine*>(port.line);
    if (!tty) return 0;  // a socket or stdio has no line format to set
    // The UART's parity flag means even parity; its rate is what its divisor makes of the rate.
    if (tty->configure(host::lineRate(port.rate), host::lineFlags(p ? 2 : 0, d, 1))) return 0;
    return refuse(1, "The port's device refused its rate or line format.");
}

int16_t DIGIOPEN(uint16_t memory, uint16_t ioPort, int16_t channel, int32_t rate, int16_t parity,
                 int16_t dataBits, int16_t stopBits, const std::string& device) {
    port.interfaceType = lineinterface::standard;
    port.digiMemory = memory;
    port.digiPort = ioPort;
    port.portNumber = channel;
    if (digiRateIndex(rate) < 0) return refuse(3, bitsPerSecond(rate) + " is not in the DigiBoard's rate table.");
    std::unique_ptr<host::TtyLine> line;
    if (const int16_t refused = openDevice(device, line)) return refused;
    // The board's rate exactly (2000 stays 2000); DTR and RTS go up and stay up after the close.
    if (!line->configure(static_cast<uint32_t>(rate), host::lineFlags(parity, dataBits, stopBits)))
        return refuse(3, device + " refused " + bitsPerSecond(rate) + ".");
    port.rate = static_cast<uint32_t>(rate);
    attachOwned(std::move(line), lineinterface::digiBoard);
    return 0;
}

int16_t EBIOSOPEN(int16_t portNumber, int32_t rate, int16_t parity, int16_t dataBits, int16_t stopBits) {
    port.interfaceType = lineinterface::standard;
    port.portNumber = portNumber;
    const EbiosFormat format{rate, host::lineFlags(parity, dataBits, stopBits)};
    const std::string named = "INT14/EBIOS channel " + std::to_string(portNumber);
    const int16_t result = portNumber == 0 ? openInherited(0, 1, named + " (standard input and output)", "", &format)
                                           : openInherited(portNumber, portNumber, named, "", &format);
    if (result == 0) port.rate = rate > 0 ? static_cast<uint32_t>(rate) : 0;
    return result;
}

int16_t COMOPENLINE(const LineChoice& c) {
    using Kind = LineChoice::Kind;
    port.failure.clear();
    switch (c.kind) {
    case Kind::None: return 0;
    case Kind::Refused: return refuse(1, c.why);
    case Kind::Com: {
        int16_t result = COMOPEN(c.comIndex, static_cast<int32_t>(c.rate), c.irq, c.base, c.device);
        if (result == 0) {
            result = COMFORMAT(0, 8);
            if (result != 0) COMCLOSE();
        }
        return result;
    }
    case Kind::Digi:
        return DIGIOPEN(c.digiMemory, c.digiPort, c.channel, static_cast<int32_t>(c.rate), 0, 8, 1, c.device);
    case Kind::Ebios: return EBIOSOPEN(c.channel, static_cast<int32_t>(c.rate), 0, 8, 1);
    case Kind::Stdio:
        claimStandardStreams(0, 1);
        attachOwned(std::make_unique<host::StdioLine>(0, 1), lineinterface::int14);
        return 0;
    case Kind::Descriptor: return openInherited(c.fd, c.fd, c.origin + " " + std::to_string(c.fd), c.advice, nullptr);
    case Kind::Connect: {
        int fd = -1;
        const int err = host::connectTcp(c.host, c.tcpPort, kConnectMs, fd);
        const std::string host = c.host.find(':') != std::string::npos ? "[" + c.host + "]" : c.host;
        const std::string named = "--connect " + (host.empty() ? "" : host + ":") + std::to_string(c.tcpPort);
        if (err != 0) return refuse(1, named + ": " + host::systemReason(err));
        auto line = std::make_unique<host::StdioLine>(fd, fd);
        line->ownsFd = true;
        attachOwned(std::move(line), lineinterface::int14);
        return 0;
    }
    }
    return 1;
}
