#include "host/line_tty.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace host {

namespace {
struct RateSpeed {
    uint32_t rate;
    speed_t speed;
};
constexpr RateSpeed kSpeeds[] = {
    {50, B50},         {75, B75},         {110, B110},       {134, B134},       {150, B150},
    {200, B200},       {300, B300},       {600, B600},       {1200, B1200},     {1800, B1800},
    {2400, B2400},     {4800, B4800},     {9600, B9600},     {19200, B19200},   {38400, B38400},
    {57600, B57600},   {115200, B115200}, {230400, B230400}, {460800, B460800}, {500000, B500000},
    {576000, B576000}, {921600, B921600}, {1000000, B1000000},
};
}  // namespace

std::string comDevicePath(int comNumber) {
    const std::string name = "MOSSCARD_COM" + std::to_string(comNumber);
    if (const char* v = std::getenv(name.c_str()); v && *v) return v;
    return "/dev/ttyS" + std::to_string(comNumber - 1);
}

std::string digiDevicePattern() {
    if (const char* v = std::getenv("MOSSCARD_DIGIBOARD"); v && *v) return v;
    return "/dev/ttyD%d";
}

uint32_t lineRate(uint32_t rate) {
    constexpr uint32_t kUartClock = 115200;  // the UART's rate at divisor 1
    if (rate == 0 || rate > kUartClock) return rate;
    return kUartClock / (kUartClock / rate);
}

uint8_t lineFlags(int parity, int dataBits, int stopBits) {
    uint8_t flags = static_cast<uint8_t>((dataBits - 5) & 0x03);
    if (stopBits == 2) flags |= 0x04;
    if (parity == 1) flags |= 0x08;
    if (parity == 2) flags |= 0x18;
    return flags;
}

tcflag_t formatFlags(uint8_t lineFlags) {
    static constexpr tcflag_t kSizes[] = {CS5, CS6, CS7, CS8};
    tcflag_t f = kSizes[lineFlags & 0x03];
    if (lineFlags & 0x04) f |= CSTOPB;
    if (lineFlags & 0x08) f |= (lineFlags & 0x10) ? PARENB : PARENB | PARODD;
    return f;
}

speed_t ttySpeed(uint32_t rate) {
    for (const RateSpeed& r : kSpeeds)
        if (r.rate == rate) return r.speed;
    return 0;
}

uint32_t ttySpeedRate(speed_t speed) {
    for (const RateSpeed& r : kSpeeds)
        if (r.speed == speed) return r.rate;
    return 0;
}

int TtyLine::openDevice(const std::string& path, std::unique_ptr<TtyLine>& line) {
    // Without O_NONBLOCK the open would wait for a carrier; without O_NOCTTY a modem's hang-up
    // would signal the door's whole process group.
    const int fd = open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return errno;
    if (!isatty(fd)) {
        ::close(fd);
        return kNotTerminal;
    }
    line = std::make_unique<TtyLine>();
    line->owned = true;
    line->io.inFd = line->io.outFd = fd;
    line->haveOriginal = tcgetattr(fd, &line->original) == 0;
    // Letting go must never hang up, even when the line format is never set or is refused.
    if (line->haveOriginal && (line->original.c_cflag & HUPCL)) {
        termios t = line->original;
        t.c_cflag &= ~HUPCL;
        tcsetattr(fd, TCSANOW, &t);
    }
    return 0;
}

std::unique_ptr<TtyLine> TtyLine::adopt(int fd) {
    if (fd < 0 || !isatty(fd)) return nullptr;
    auto line = std::make_unique<TtyLine>();
    line->io.inFd = line->io.outFd = fd;
    line->haveOriginal = tcgetattr(fd, &line->original) == 0;
    line->flags.makeNonBlocking(fd);
    return line;
}

bool setRawFormat(int fd, uint32_t rate, uint8_t lineFlags) {
    termios t{};
    if (tcgetattr(fd, &t) != 0) return false;
    cfmakeraw(&t);
    t.c_cflag &= ~(CSIZE | PARENB | PARODD | CSTOPB | HUPCL | CLOCAL);
    t.c_cflag |= formatFlags(lineFlags) | CREAD | CRTSCTS;
    t.c_cc[VMIN] = 1;
    t.c_cc[VTIME] = 0;
    const speed_t s = ttySpeed(rate);
    if (s != 0 && (cfsetispeed(&t, s) != 0 || cfsetospeed(&t, s) != 0)) return false;
    if (tcsetattr(fd, TCSANOW, &t) != 0) return false;
    return rate == 0 || s != 0 || setCustomRate(fd, rate);
}

bool TtyLine::configure(uint32_t rate, uint8_t lineFlags) {
    if (!setRawFormat(io.inFd, rate, lineFlags)) return false;
    // DTR and RTS up, as the modem expects while the call is on (a pseudo-terminal has neither).
    int lines = TIOCM_DTR | TIOCM_RTS;
    if (ioctl(io.inFd, TIOCMBIS, &lines) != 0) modemLines = false;
    return true;
}

bool TtyLine::carrier() {
    if (io.dead || io.inFd < 0) return false;
    if (!modemLines) return true;
    int status = 0;
    if (ioctl(io.inFd, TIOCMGET, &status) != 0) {
        modemLines = false;  // no modem lines here: the hang-up (EIO, end of file) tells instead
        return true;
    }
    return (status & TIOCM_CD) != 0;
}

void TtyLine::close() {
    if (io.inFd < 0) return;
    if (owned) {
        // HUPCL is off, so closing leaves DTR raised and the modem keeps the call.
        ::close(io.inFd);
    } else {
        if (haveOriginal) tcsetattr(io.inFd, TCSANOW, &original);
        flags.restore();
    }
    io.inFd = io.outFd = -1;
}

}  // namespace host
