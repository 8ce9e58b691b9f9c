// Opening the caller's line: a line the BBS hands over, or COM n on a serial device.
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include "driver/serial.h"
#include "host/line_socket.h"
#include "host/line_stdio.h"
#include "host/line_tty.h"

namespace {
bool isSocket(int fd) {
    struct stat st{};
    return fd >= 0 && fstat(fd, &st) == 0 && S_ISSOCK(st.st_mode);
}

void attachOwned(std::unique_ptr<host::CallerLine> line, int16_t interfaceType) {
    host::CallerLine* raw = line.get();
    COMATTACH(raw, interfaceType);
    port.ownedLine = std::move(line);
}

// The BBS's own line: a socket speaks telnet, a tty is a serial line, 0 or less is stdio.
int16_t openHandover() {
    const int fd = port.handoverFd;
    switch (port.handover) {
    case PortState::kHandoverStdio:
        attachOwned(std::make_unique<host::StdioLine>(0, 1), 2);
        return 0;
    case PortState::kHandoverSocket:
        if (auto line = host::SocketLine::adopt(fd)) {
            attachOwned(std::move(line), 2);
            return 0;
        }
        return 1;
    case PortState::kHandoverTty:
        if (auto line = host::TtyLine::adopt(fd)) {
            attachOwned(std::move(line), 0);
            return 0;
        }
        if (isSocket(fd)) {
            if (auto line = host::SocketLine::adopt(fd)) {
                attachOwned(std::move(line), 2);
                return 0;
            }
        }
        return 1;
    default: return 1;
    }
}
}  // namespace

int16_t COMOPEN(int16_t comIndex, int32_t rate, int16_t irq, uint16_t base) {
    port.interfaceType = 0;
    port.head = port.tail = 0;
    if (port.handover != PortState::kNoHandover) {
        port.rate = rate > 0 ? static_cast<uint32_t>(rate) : 0;
        return openHandover();
    }
    // COM1 and COM2 have fixed addresses; COM3 and COM4 take theirs from the configuration and
    // must name an IRQ the PC's first interrupt controller serves. Linux needs neither, but a
    // configuration the door would refuse on a PC is refused here too.
    if (comIndex < 0 || comIndex > 3) return 1;
    if (comIndex >= 2 && (irq < 2 || irq > 7)) return 1;
    // A rate of 0 has no divisor (and on a tty it would hang the line up).
    if (rate <= 0) return 1;
    port.comIndex = comIndex;
    port.rate = static_cast<uint32_t>(rate);
    port.irq = comIndex == 0 ? 4 : comIndex == 1 ? 3 : irq;
    port.base = comIndex == 0 ? 0x3F8 : comIndex == 1 ? 0x2F8 : base;
    auto line = host::TtyLine::openDevice(host::comDevicePath(comIndex + 1));
    if (!line) return 1;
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
    // A tty the BBS handed over keeps the rate the BBS set; one the door opened gets the port rate.
    return tty->configure(tty->owned ? port.rate : 0, p, d) ? 0 : 1;
}
