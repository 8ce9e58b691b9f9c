// The watch's readers on any bytes: the watcher's reader of screen messages and hellos, the
// door's reader of requests. Neither may crash or leave the page in an impossible state. The same
// bytes written to a page as a door would write them must reach a watcher's copy cell for cell
// through the changes and through a snapshot.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "host/watch_protocol.h"

namespace {
bool samePage(const host::TextScreen& a, const host::TextScreen& b) {
    return std::memcmp(a.cells, b.cells, sizeof a.cells) == 0 && a.row == b.row && a.col == b.col &&
           a.cursorVisible == b.cursorVisible;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static host::TextScreen copy, door, before;
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);

    copy.reset();
    host::applyWatchScreen(copy, bytes);
    if (copy.row < 0 || copy.row >= host::kRows || copy.col < 0 || copy.col >= host::kCols) std::abort();
    host::WatchHello hello;
    if (host::readWatchHello(bytes, hello) && hello.callerName.size() > 255) std::abort();
    const host::WatchRequest request = host::readWatchRequest(bytes);
    if (request.kind != host::WatchRequest::Bad && size > host::kWatchMaxRequest) std::abort();

    door.reset();
    door.write("\x1b[2J\x1b[1;33;44mA page the watcher already has\r\n\x1b[0;37m\x03\x04\x05\x06");
    before = door;
    copy = door;
    door.write(bytes, true);
    const std::string changes = host::watchChanges(before, door);
    if (changes.size() > host::kWatchMaxMessage || !host::applyWatchScreen(copy, changes) || !samePage(copy, door))
        std::abort();
    copy.reset();
    const std::string snapshot = host::watchSnapshot(door);
    if (snapshot.size() > host::kWatchMaxMessage || !host::applyWatchScreen(copy, snapshot) || !samePage(copy, door))
        std::abort();
    return 0;
}
