// Time from spawning `mosscard LOCAL` to the first byte of its screen, median of 20 runs, beside
// a bare /bin/echo on the same terminal. Goal: under 3 ms.
#include <algorithm>
#include <vector>

#include "pty_door.h"

namespace {
double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

double firstByteMs(const std::string& binary, const std::string& dir, const char* arg1) {
    bench::PtyDoor p;
    p.start(binary, dir, arg1);
    p.pump(0);
    while (p.output.empty() && p.pump(5)) {
    }
    if (p.output.empty()) {
        std::fprintf(stderr, "%s wrote nothing\n", binary.c_str());
        std::exit(1);
    }
    const double t = bench::ms(p.firstByte - p.spawned);
    kill(p.pid, SIGTERM);
    p.finish();
    return t;
}
}  // namespace

int main(int argc, char** argv) {
    const std::string binary = bench::arg(argc, argv, 1, "build/mosscard");
    const std::string dir = bench::makeDoorDir(bench::arg(argc, argv, 2, "data"));
    std::vector<double> door, echo;
    for (int i = 0; i < 20; ++i) {
        door.push_back(firstByteMs(binary, dir, "LOCAL"));
        echo.push_back(firstByteMs("/bin/echo", dir, "x"));
    }
    std::system(("rm -rf '" + dir + "'").c_str());
    std::printf("bare /bin/echo, spawn to first byte (median of 20): %.3f ms\n", median(echo));
    std::printf("spawn to first screen byte (median of 20): %.3f ms\n", median(door));
    return 0;
}
