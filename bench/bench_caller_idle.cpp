// CPU used by the door waiting 10 s at the board with a caller connected on a socket, and its
// wake-ups (/proc/PID/schedstat). Goal: under 5 ms, at most one wake-up a second.
#include "socket_door.h"

int main(int argc, char** argv) {
    linebench::SocketDoor door;
    if (!linebench::startAtBoard(door, argc, argv)) return 1;
    door.quiet(500);
    const linebench::SchedStat a = linebench::schedStat(door.pid);
    door.quiet(10000);
    const linebench::SchedStat b = linebench::schedStat(door.pid);
    door.finish();
    std::printf("wake-ups in 10 s idle with a socket caller: %lld\n", b.slices - a.slices);
    std::printf("CPU in 10 s idle at the board with a socket caller: %.3f ms\n", (b.cpuNs - a.cpuNs) / 1e6);
    return 0;
}
