// Rates that termios has no constant for (14,400, 28,800, ...), through the kernel's termios2.
// Kept apart: the kernel's termios header cannot share a file with the C library's.
#include <asm/termbits.h>
#include <sys/ioctl.h>

#include <cstdint>

namespace host {

bool setCustomRate(int fd, uint32_t rate) {
    struct termios2 t{};
    if (rate == 0 || ioctl(fd, TCGETS2, &t) != 0) return false;
    t.c_cflag &= ~(CBAUD | (CBAUD << IBSHIFT));
    t.c_cflag |= BOTHER | (BOTHER << IBSHIFT);
    t.c_ispeed = rate;
    t.c_ospeed = rate;
    return ioctl(fd, TCSETS2, &t) == 0 && ioctl(fd, TCGETS2, &t) == 0 && t.c_ospeed == rate;
}

uint32_t lineOutputRate(int fd) {
    struct termios2 t{};
    return ioctl(fd, TCGETS2, &t) == 0 ? t.c_ospeed : 0;
}

}  // namespace host
