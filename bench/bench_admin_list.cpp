// mosscard-admin list on a player file of 100,000 players, the whole process, median of 11 runs.
// Goal: under 100 ms. The processor time is printed too: on a busy machine the wall time
// mostly measures the wait for a processor.
#include "admin_bench.h"

int main(int argc, char** argv) {
    const std::string admin = bench::adminPath(argc, argv);
    const std::string dir = bench::playerDirectory(100000);
    const bench::AdminTimes t = bench::adminMedianMs(admin, dir, {"list"});
    bench::removeDirectory(dir);
    std::printf("processor time (user + system): %.3f ms\n", t.cpuMs);
    std::printf("mosscard-admin list, 100,000 players, start to end: %.3f ms\n", t.wallMs);
    return 0;
}
