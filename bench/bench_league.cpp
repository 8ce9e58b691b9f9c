// The league at the size of a large league: 100 boards of 1,000 players each. Times the whole
// mosscard-admin process for `league import` of all 100 packets into a board's league table
// (the table as `league init` left it before each run) and for `league bulletin` of the
// 100,000 players they hold. Medians of 11 runs; goal: each under 200 ms.
#include <sys/stat.h>

#include <fstream>
#include <iterator>

#include "admin_bench.h"

namespace {
constexpr int kBoards = 100;
constexpr long kPlayers = 1000;

std::string readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}
}  // namespace

int main(int argc, char** argv) {
    const std::string admin = bench::adminPath(argc, argv);
    std::vector<std::string> dirs;
    std::vector<std::string> importArgs = {"league", "import"};
    int status = 0;
    // Each board: its players, its identity, its packet.
    for (int b = 1; b <= kBoards && status == 0; ++b) {
        const std::string dir = bench::playerDirectory(kPlayers);
        dirs.push_back(dir);
        const std::string address = "21:" + std::to_string(b) + "/1";
        const std::string packet = dir + "/league.mcl";
        if (bench::adminMedianMs(admin, dir, {"league", "init", "--board", "Board " + std::to_string(b), "--address", address}, 1).wallMs < 0 ||
            bench::adminMedianMs(admin, dir, {"league", "export", "-o", packet}, 1).wallMs < 0)
            status = 1;
        importArgs.push_back(packet);
    }
    char tmpl[] = "/tmp/mosscard-bench-league-XXXXXX";
    const std::string home = mkdtemp(tmpl);
    dirs.push_back(home);
    if (status == 0 && bench::adminMedianMs(admin, home, {"league", "init", "--board", "Home", "--address", "21:999/1"}, 1).wallMs < 0)
        status = 1;
    const std::string table = home + "/league.dat", fresh = readAll(table);
    std::vector<double> wall, cpu;
    for (int run = 0; run < 11 && status == 0; ++run) {
        std::ofstream(table, std::ios::binary | std::ios::trunc).write(fresh.data(), static_cast<std::streamsize>(fresh.size()));
        const bench::AdminTimes t = bench::adminMedianMs(admin, home, importArgs, 1);
        if (t.wallMs < 0) status = 1;
        wall.push_back(t.wallMs);
        cpu.push_back(t.cpuMs);
    }
    if (status == 0) {
        struct stat st{};
        stat(table.c_str(), &st);
        std::printf("league table after the import: %lld bytes\n", static_cast<long long>(st.st_size));
        std::printf("processor time (user + system): %.3f ms\n", bench::median(cpu));
        std::printf("mosscard-admin league import, %d boards x %ld players, start to end: %.3f ms\n", kBoards, kPlayers,
                    bench::median(wall));
        for (const char* form : {"--ansi", "--html"}) {
            const bench::AdminTimes t = bench::adminMedianMs(admin, home, {"league", "bulletin", form, "--top", "10", "-o", home + "/league.out"});
            if (t.wallMs < 0) {
                status = 1;
                break;
            }
            std::printf("processor time (user + system): %.3f ms\n", t.cpuMs);
            std::printf("mosscard-admin league bulletin %s of %ld players, start to end: %.3f ms\n", form, kBoards * kPlayers, t.wallMs);
        }
    }
    for (const std::string& d : dirs) bench::removeDirectory(d);
    return status;
}
