// CPU used by `mosscard LOCAL` waiting 10 seconds at a prompt, with its local screen on a
// terminal. Goal: under 5 ms and at most one wake-up a second.
#include "pty_door.h"

int main(int argc, char** argv) {
    const std::string binary = bench::arg(argc, argv, 1, "build/mosscard");
    const std::string dir = bench::makeDoorDir(bench::arg(argc, argv, 2, "data"));
    bench::PtyDoor door;
    if (!door.startAtLogIn(binary, dir)) return 1;
    door.pump(500);  // let the screen settle
    const bench::SchedStat a = bench::schedStat(door.pid);
    door.pump(10000);
    const bench::SchedStat b = bench::schedStat(door.pid);
    door.type("\x1b[19~");  // F8: the sysop ends the call
    door.finish();
    std::system(("rm -rf '" + dir + "'").c_str());
    std::printf("wake-ups in 10 s idle: %lld\n", b.slices - a.slices);
    std::printf("CPU in 10 s idle at a prompt: %.3f ms\n", (b.cpuNs - a.cpuNs) / 1e6);
    return 0;
}
