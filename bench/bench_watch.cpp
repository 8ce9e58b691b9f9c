// What a sysop's watch costs the wire: the door (headless, a caller on a socket) is watched
// through its node socket while the caller redraws the board. A watcher is sent what changed on
// the page, so a redraw of the same board costs next to nothing and a new deal about what the
// new cards changed. The figure: bytes to the watcher per board redraw with a new deal.
#include <sys/un.h>

#include "host/watch_protocol.h"
#include "socket_door.h"

namespace {

// Everything the door sends the watcher until it has been quiet for `ms`.
long drainWatcher(int fd, int ms, long& messages) {
    long bytes = 0;
    std::string m(host::kWatchMaxMessage + 1, '\0');
    pollfd p{fd, POLLIN, 0};
    while (poll(&p, 1, ms) > 0) {
        const ssize_t n = recv(fd, m.data(), m.size(), 0);
        if (n <= 0) break;
        bytes += n;
        ++messages;
    }
    return bytes;
}

// The caller types `key` `times` times; what reached the caller and the watcher, per key.
void measure(linebench::SocketDoor& door, int watcher, const char* key, int times, const char* what,
             double& toWatcher) {
    long watcherBytes = 0, messages = 0;
    const size_t callerStart = door.output.size();
    for (int i = 0; i < times; ++i) {
        door.type(key);
        door.quiet(150);
        watcherBytes += drainWatcher(watcher, 100, messages);
    }
    toWatcher = static_cast<double>(watcherBytes) / times;
    std::printf("%s: %.0f bytes to the caller, %.0f bytes in %.1f messages to the watcher\n", what,
                static_cast<double>(door.output.size() - callerStart) / times, toWatcher,
                static_cast<double>(messages) / times);
}

}  // namespace

int main(int argc, char** argv) {
    linebench::SocketDoor door;
    if (!linebench::startAtBoard(door, argc, argv)) return 1;
    const int watcher = socket(AF_UNIX, SOCK_SEQPACKET, 0);
    sockaddr_un a{};
    a.sun_family = AF_UNIX;
    std::snprintf(a.sun_path, sizeof a.sun_path, "%s/%s", door.dir.c_str(), host::watchSocketName(1).c_str());
    if (connect(watcher, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
        std::fprintf(stderr, "no watch socket at %s\n", a.sun_path);
        door.finish();
        return 1;
    }
    long messages = 0;
    const long hello = drainWatcher(watcher, 500, messages);
    const std::string attach = host::watchAttachRequest();
    (void)!send(watcher, attach.data(), attach.size(), 0);
    const long snapshot = drainWatcher(watcher, 500, messages);
    std::printf("hello: %ld bytes; snapshot of the board: %ld bytes (a page of cells is 4000)\n", hello, snapshot);

    double move = 0, same = 0, deal = 0;
    measure(door, watcher, "6", 20, "cursor move", move);
    measure(door, watcher, "R", 20, "board redrawn unchanged", same);
    measure(door, watcher, "N", 20, "board redrawn with a new deal", deal);
    close(watcher);
    door.finish();
    if (hello == 0 || snapshot == 0 || deal == 0) {
        std::fprintf(stderr, "the watcher was sent nothing\n");
        return 1;
    }
    std::printf("bytes to a watcher per board redraw (new deal): %.0f\n", deal);
    return 0;
}
