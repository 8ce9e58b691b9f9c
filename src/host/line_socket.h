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
    // Keys decoded but not yet taken. The socket is read again only once they are all taken, and
    // whatever a decoder makes beyond kDecodedMax is dropped, as a full ring drops a flood.
    std::string decoded;
    static constexpr size_t kDecodedMax = 8192;
    // Where the client's stream stands between reads, so that subnegotiations can be cut out
    // before libtelnet sees them (see dropSubnegotiations).
    enum class Frame : uint8_t { Data, Iac, Option, Sub, SubIac } frame = Frame::Data;
    std::string wire;            // bytes for the client, encoded, not yet written
    // One read's bytes, before and after the subnegotiations are cut out: kept here rather than
    // on the stack, where they would spread a key's stack over several pages.
    uint8_t raw[4096];
    uint8_t plain[sizeof raw + 1];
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
    bool holding() const override { return !io.held.empty(); }
    void close() override;

    // libtelnet's events land here.
    void onData(const char* data, size_t size);
    // Copies `in` to `out` (room for size + 1) without any IAC SB ... IAC SE; returns the length.
    size_t dropSubnegotiations(const uint8_t* in, size_t size, uint8_t* out);
    size_t takeDecoded(uint8_t* buf, size_t max);
    bool flushWire();
};

}  // namespace host
