// Peak memory (VmHWM) of `mosscard LOCAL` with its local screen drawn. Goal: under 6 MB.
#include "pty_door.h"

int main(int argc, char** argv) {
    const std::string binary = bench::arg(argc, argv, 1, "build/mosscard");
    const std::string dir = bench::makeDoorDir(bench::arg(argc, argv, 2, "data"));
    bench::PtyDoor door;
    if (!door.startAtLogIn(binary, dir)) return 1;
    door.pump(300);
    const long hwm = bench::procValue(door.pid, "status", "VmHWM:");
    door.type("\x1b[19~");  // F8: the sysop ends the call
    door.finish();
    std::system(("rm -rf '" + dir + "'").c_str());
    std::printf("peak memory with the local screen drawn (VmHWM): %.2f MB\n", hwm / 1024.0);
    return 0;
}
