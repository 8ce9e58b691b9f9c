// The caller's line as the serial driver sees it: bytes in, bytes out, and the carrier.
// The real Linux lines (tty, socket, stdio) implement this; tests play a scripted one.
#pragma once
#include <cstddef>
#include <cstdint>

namespace host {

struct CallerLine {
    virtual ~CallerLine() = default;
    // Is the caller still there? Only what the line already knows; never blocks.
    virtual bool carrier() = 0;
    // Takes up to `max` received bytes without blocking; 0 when none wait.
    virtual size_t receive(uint8_t* buf, size_t max) = 0;
    // Sends every byte or gives up on a dead line (returns false: the carrier is gone).
    virtual bool send(const uint8_t* data, size_t length) = 0;
    // Descriptor to block on while waiting; -1 when there is none.
    virtual int pollFd() const { return -1; }
    // True when the line already took in bytes it has not handed out (a send took them while
    // it waited for room): they wait whatever the descriptor says.
    virtual bool holding() const { return false; }
    // Lets the line go without hanging up the caller.
    virtual void close() {}
};

}  // namespace host
