#include "host/line_stdio.h"

#include <unistd.h>

namespace host {

StdioLine::StdioLine(int inFd, int outFd) {
    io.inFd = inFd;
    io.outFd = outFd;
    if (isatty(inFd) && tcgetattr(inFd, &original) == 0) {
        termios t = original;
        cfmakeraw(&t);
        raw = tcsetattr(inFd, TCSANOW, &t) == 0;
    }
    inFlags.makeNonBlocking(inFd);
    if (outFd != inFd) outFlags.makeNonBlocking(outFd);
}

void StdioLine::close() {
    if (io.inFd < 0) return;
    outFlags.restore();
    inFlags.restore();
    if (raw) tcsetattr(io.inFd, TCSANOW, &original);
    raw = false;
    // Borrowed descriptors stay open: they are the process's own, and the BBS's.
    if (ownsFd) ::close(io.inFd);
    io.inFd = io.outFd = -1;
}

}  // namespace host
