// Any bytes from a telnet client, in any split, through the socket line's input filter, and any
// bytes through the UTF-8 key decoder: no crash, never more keys than bytes, answers bounded.
#include <sys/socket.h>
#include <unistd.h>

#include <csignal>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "driver/caller_utf8.h"
#include "host/line_socket.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool once = (std::signal(SIGPIPE, SIG_IGN), true);
    (void)once;
    if (size > 60000) return 0;  // stays inside one socket buffer
    int sv[2];
    if (socketpair(AF_UNIX, SOCK_STREAM, 0, sv) != 0) return 0;
    {
        host::SocketLine line(sv[0]);
        const size_t cut = size ? data[0] % (size + 1) : 0;
        uint8_t keys[2399];
        size_t total = 0;
        for (const auto& [from, to] : {std::pair{size_t{0}, cut}, std::pair{cut, size}}) {
            if (to > from && write(sv[1], data + from, to - from) != static_cast<ssize_t>(to - from)) break;
            for (size_t n; (n = line.receive(keys, sizeof keys)) > 0;) total += n;
        }
        if (total > size) std::abort();
    }
    close(sv[1]);

    uint8_t copy[4096];
    const size_t n = size < sizeof copy ? size : sizeof copy;
    std::copy(data, data + n, copy);
    uint32_t code = 0;
    int pending = 0;
    if (fromCallerUtf8(copy, n, code, pending) > n || pending > 3) std::abort();
    return 0;
}
