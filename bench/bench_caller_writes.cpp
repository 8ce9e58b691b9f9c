// Write calls the door makes for one full board redraw (R) to a socket caller, counted by the
// kernel (/proc/PID/io syscw), and the bytes they carry. Goal: at most 4 writes.
#include "socket_door.h"

int main(int argc, char** argv) {
    linebench::SocketDoor door;
    if (!linebench::startAtBoard(door, argc, argv)) return 1;
    door.quiet(300);
    std::vector<double> writes;
    size_t bytes = 0;
    for (int i = 0; i < 5; ++i) {
        const long before = linebench::procValue(door.pid, "io", "syscw:");
        const size_t had = door.output.size();
        door.type("R");
        door.quiet(300);
        writes.push_back(static_cast<double>(linebench::procValue(door.pid, "io", "syscw:") - before));
        bytes = door.output.size() - had;
    }
    door.finish();
    std::printf("bytes of one board redraw: %zu\n", bytes);
    std::printf("writes for one full board redraw (median of 5): %.0f\n", linebench::median(writes));
    return 0;
}
