// Reading and writing a caller's descriptor without ever blocking the door for good: reads
// take only what is there, and a send that makes no progress for `stallMs` gives up.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

namespace host {

struct FdIo {
    int inFd = -1, outFd = -1;
    bool dead = false;     // end of file, a reset, a broken pipe or a stalled send was seen
    int stallMs = 60000;   // a caller who stops reading for this long has gone
    // What the caller sent while a send waited for room. A terminal that answers what it
    // receives would otherwise fill its own side too, and both would wait for ever. readSome
    // hands these out first; beyond kHeldMax a flood is dropped, as a UART overrun drops it.
    std::string held;
    static constexpr size_t kHeldMax = 4096;

    // Up to `max` bytes that are already there; 0 when none. Marks the line dead at end of file.
    size_t readSome(uint8_t* buf, size_t max);
    // Every byte, or false when the line died, stalled or the door was asked to end meanwhile.
    bool writeAll(const uint8_t* data, size_t length);

private:
    size_t readLine(uint8_t* buf, size_t max);
    void holdWhatArrived();
};

// What an inherited descriptor holds. One that the door opened itself (they are all
// close-on-exec) was not inherited, and counts as not open: a stale handle in a drop file must
// never make the door talk to its own pipes.
enum class FdKind : uint8_t { NotOpen, Regular, Directory, Socket, Tty, Stream };
FdKind inheritedFdKind(int fd);

// O_NONBLOCK on an inherited descriptor, and its flags put back as they were when the door
// lets the line go (the BBS shares the open file).
struct SavedFlags {
    int fd = -1;
    int flags = -1;
    void makeNonBlocking(int descriptor);
    void restore();
};

}  // namespace host
