// Wake-ups and CPU of a door left waiting at the board for a whole minute, counted by the kernel:
// headless with a socket caller, and `mosscard LOCAL` with its local screen and status lines on
// a terminal, side by side in the same minute. A wake-up is a sleep ended (a voluntary context
// switch), so a busy machine preempting the door does not add to them. Goal: headless none (the
// first deadline, inactivity, is 4 minutes away); with a local screen one, for the status-line
// clock.
#include "pty_door.h"
#include "socket_door.h"

int main(int argc, char** argv) {
    linebench::SocketDoor headless;
    if (!linebench::startAtBoard(headless, argc, argv)) return 1;
    const std::string dir = bench::makeDoorDir(bench::arg(argc, argv, 2, "data"));
    bench::PtyDoor local;
    local.start(bench::arg(argc, argv, 1, "build/mosscard"), dir);
    const bool ready = local.toBoard();
    headless.quiet(300);
    local.pump(300);
    auto sleeps = [](pid_t pid) { return bench::procValue(pid, "status", "voluntary_ctxt_switches:"); };
    const bench::SchedStat h0 = bench::schedStat(headless.pid), l0 = bench::schedStat(local.pid);
    const long hs0 = sleeps(headless.pid), ls0 = sleeps(local.pid);
    if (ready) local.pump(60000);  // reads whatever the local screen shows meanwhile
    const bench::SchedStat h1 = bench::schedStat(headless.pid), l1 = bench::schedStat(local.pid);
    const long hs1 = sleeps(headless.pid), ls1 = sleeps(local.pid);
    local.type("\x1b[19~");  // F8: the sysop ends the call
    local.finish();
    headless.finish();
    std::system(("rm -rf '" + dir + "'").c_str());
    if (!ready) return 1;
    std::printf("CPU in a minute idle: headless %.3f ms, with a local screen %.3f ms\n", (h1.cpuNs - h0.cpuNs) / 1e6,
                (l1.cpuNs - l0.cpuNs) / 1e6);
    std::printf("wake-ups in a minute idle at the board: headless %ld, with a local screen %ld\n", hs1 - hs0,
                ls1 - ls0);
    return 0;
}
