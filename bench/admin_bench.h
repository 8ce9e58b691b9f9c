// The sysop's commands on 100,000 players, timed as a sysop meets them: the whole
// mosscard-admin process each time, started, run to its end, its output thrown away.
#pragma once
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "bench_proc.h"
#include "player_bench.h"

namespace bench {

// mosscard-admin beside the mosscard given as the first argument.
inline std::string adminPath(int argc, char** argv) {
    const std::string door = arg(argc, argv, 1, "build/mosscard");
    return door.substr(0, door.rfind('/') + 1) + "mosscard-admin";
}

struct AdminTimes {
    double wallMs, cpuMs;  // medians: from spawn to exit, and the process's own user + system time
};

// Median times of `runs` runs of `mosscard-admin -d DIR args...`; both -1, with a message, when
// a run does not end with status 0.
inline AdminTimes adminMedianMs(const std::string& admin, const std::string& dir, const std::vector<std::string>& args,
                                int runs = 11) {
    std::vector<std::string> words = {admin, "-d", dir};
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char*> argvOut;
    for (std::string& w : words) argvOut.push_back(w.data());
    argvOut.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    std::vector<double> wall, cpu;
    for (int run = 0; run < runs; ++run) {
        const auto start = Clock::now();
        pid_t pid = 0;
        int status = -1;
        rusage usage{};
        if (posix_spawn(&pid, admin.c_str(), &actions, nullptr, argvOut.data(), environ) != 0 ||
            wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            std::printf("%s %s failed (status %d)\n", admin.c_str(), args.empty() ? "" : args[0].c_str(), status);
            posix_spawn_file_actions_destroy(&actions);
            return {-1, -1};
        }
        wall.push_back(bench::ms(Clock::now() - start));
        auto msOf = [](const timeval& t) { return t.tv_sec * 1000.0 + t.tv_usec / 1000.0; };
        cpu.push_back(msOf(usage.ru_utime) + msOf(usage.ru_stime));
    }
    posix_spawn_file_actions_destroy(&actions);
    return {median(wall), median(cpu)};
}

// The whole figure: `mosscard-admin COMMAND ARGS...` on a fresh door directory of 100,000
// players (also the current directory), 11 runs; the processor time, then the wall time last.
inline int adminBench(int argc, char** argv, const std::string& command, std::vector<std::string> args) {
    const std::string admin = adminPath(argc, argv);
    const std::string dir = playerDirectory(100000);
    args.insert(args.begin(), command);
    const AdminTimes t = adminMedianMs(admin, dir, args);
    removeDirectory(dir);
    if (t.wallMs < 0) return 1;
    std::printf("processor time (user + system): %.3f ms\n", t.cpuMs);
    std::printf("mosscard-admin %s, 100,000 players, start to end: %.3f ms\n", command.c_str(), t.wallMs);
    return 0;
}

}  // namespace bench
