// Peak memory (VmHWM) of the door running headless with a socket caller, after the board, a
// redraw and a burst of 1 MB of keys. Goal: under 4 MB.
#include "socket_door.h"

int main(int argc, char** argv) {
    linebench::SocketDoor door;
    if (!linebench::startAtBoard(door, argc, argv)) return 1;
    door.type("R");
    door.quiet(300);
    const std::string chunk(4096, 'x');
    for (int i = 0; i < 256; ++i) {
        door.type(chunk);
        door.pump(0);
    }
    door.quiet(500);
    const long hwm = bench::procValue(door.pid, "status", "VmHWM:");
    door.finish();
    std::printf("peak memory headless with a socket caller (VmHWM): %.2f MB\n", hwm / 1024.0);
    return 0;
}
