// The caller on plain descriptors: standard input and output (DOOR32.SYS handle 0, or --stdio),
// a pipe handed over, or a connection the door made to a BBS's server (--connect). The BBS has
// already made the call, so no telnet here. A terminal on
// the input is put in raw mode for the call and given back as it was. End of file is a lost
// carrier (SIGHUP is seen by the door's wait). Only the caller's bytes ever go to the output.
#pragma once
#include <termios.h>

#include "host/caller_line.h"
#include "host/line_fd.h"

namespace host {

struct StdioLine final : CallerLine {
    FdIo io;
    termios original{};
    bool raw = false;
    SavedFlags inFlags, outFlags;
    bool ownsFd = false;  // the door made the connection and closes it; else it is borrowed

    StdioLine(int inFd = 0, int outFd = 1);
    ~StdioLine() override { close(); }

    bool carrier() override { return !io.dead; }
    size_t receive(uint8_t* buf, size_t max) override { return io.readSome(buf, max); }
    bool send(const uint8_t* data, size_t length) override { return io.writeAll(data, length); }
    int pollFd() const override { return io.inFd; }
    bool holding() const override { return !io.held.empty(); }
    void close() override;
};

}  // namespace host
