// Opening the caller's line: COM n on a serial device, or a line the BBS hands over.
#include "driver/line_choice.h"
#include "driver/serial.h"
#include "host/line_socket.h"
#include "host/line_stdio.h"
#include "host/line_tty.h"

namespace {
void attachOwned(std::unique_ptr<host::CallerLine> line, int16_t interfaceType) {
    host::CallerLine* raw = line.get();
    COMATTACH(raw, interfaceType);
    port.ownedLine = std::move(line);
}

int16_t refuse(int16_t result, std::string why) {
    port.failure = std::move(why);
    return result;
}

// A descriptor something outside the door holds open, opened by what it is: a socket speaks
// telnet, a terminal is a serial line at the rate it has, a pipe carries plain bytes.
int16_t openInherited(int fd, const std::string& origin, const std::string& advice) {
    const std::string named = origin + " " + std::to_string(fd);
    const host::FdKind kind = host::inheritedFdKind(fd);
    switch (kind) {
    case host::FdKind::NotOpen:
        return refuse(1, named + " is not an open descriptor." + (advice.empty() ? "" : " " + advice));
    case host::FdKind::Regular:
    case host::FdKind::Directory:
        return refuse(2, named + " is " + host::fdKindName(kind) + ", not a line.");
    case host::FdKind::Socket:
        if (auto line = host::SocketLine::adopt(fd)) {
            attachOwned(std::move(line), 2);
            return 0;
        }
        return refuse(1, named + ": the telnet decoder could not start.");
    case host::FdKind::Tty:
        if (auto line = host::TtyLine::adopt(fd)) {
            if (!line->configure(0, 0, 8)) return refuse(1, named + " refused raw mode.");
            attachOwned(std::move(line), 2);
            return 0;
        }
        return refuse(1, named + " is not a terminal.");
    case host::FdKind::Stream:
        attachOwned(std::make_unique<host::StdioLine>(fd, fd), 2);
        return 0;
    }
    return 1;
}
}  // namespace

int16_t COMOPEN(int16_t comIndex, int32_t rate, int16_t irq, uint16_t base, const std::string& device) {
    port.interfaceType = 0;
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
    std::string why;
    auto line = host::TtyLine::openDevice(device, &why);
    if (!line) return refuse(1, why);
    attachOwned(std::move(line), 0);
    return 0;
}

int16_t COMFORMAT(int16_t parity, int16_t dataBits) {
    if (!port.open) return 1;
    const int8_t p = static_cast<int8_t>(parity & 0xFF), d = static_cast<int8_t>(dataBits & 0xFF);
    // Above 1 or above 8 as designed; below 5 data bits no line can carry either.
    if (p > 1 || d > 8 || d < 5) return 2;
    auto* tty = dynamic_cast<host::TtyLine*>(port.line);
    if (!tty) return 0;  // a socket or stdio has no line format to set
    return tty->configure(port.rate, p, d) ? 0 : refuse(1, "The port's device refused its rate or line format.");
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
    case Kind::Digi: return refuse(1, "The DIGIBOARD interface has no opening yet.");
    case Kind::Ebios:
        // The channel is a line something outside the door holds open (0: standard input and output).
        if (c.channel > 0) return openInherited(c.channel, "INT14/EBIOS channel", "");
        [[fallthrough]];
    case Kind::Stdio: attachOwned(std::make_unique<host::StdioLine>(0, 1), 2); return 0;
    case Kind::Descriptor: return openInherited(c.fd, c.origin, c.advice);
    }
    return 1;
}
