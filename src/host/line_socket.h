// The caller on a socket the BBS hands over (DOOR32.SYS comm type 2, or --socket FD). Telnet goes
// through libtelnet: 0xFF going out is doubled, commands coming in are answered or dropped and
// never seen as keys, and CR NUL or CR LF from the client arrive as CR. End of file, a reset or
// a broken pipe is a lost carrier.
#pragma once
#include <memory>
#include <string>

#include "host/caller_line.h"
#include "host/line_fd.h"

struct telnet_t;

namespace host {

struct SocketLine final : CallerLine {
    FdIo io;
    SavedFlags flags;
    telnet_t* telnet = nullptr;
    bool afterCr = false;        // the last key handed on was CR: a NUL or LF after it is dropped
    std::string decoded;         // keys decoded from one read
    std::string wire;            // bytes for the client, encoded, not yet written
    bool wireFailed = false;

    explicit SocketLine(int fd);
    ~SocketLine() override;
    SocketLine(const SocketLine&) = delete;
    SocketLine& operator=(const SocketLine&) = delete;

    // nullptr when fd is no socket.
    static std::unique_ptr<SocketLine> adopt(int fd);
    // Asks the client for binary, echo by the door and no go-ahead, as a BBS does when it
    // answers the call itself.
    void negotiate();

    bool carrier() override { return !io.dead; }
    size_t receive(uint8_t* buf, size_t max) override;
    bool send(const uint8_t* data, size_t length) override;
    int pollFd() const override { return io.inFd; }
    void close() override;

    // libtelnet's events land here.
    void onData(const char* data, size_t size);
    bool flushWire();
};

}  // namespace host
