// What every process benchmark needs: absolute path arguments, milliseconds, medians, and the
// kernel's own accounts of a process (/proc/PID/schedstat and status).
#pragma once
#include <signal.h>
#include <sys/types.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace bench {

using Clock = std::chrono::steady_clock;

// A door that has gone must show as a failed run, not kill the bench with SIGPIPE.
inline const bool kNoSigpipe = (signal(SIGPIPE, SIG_IGN), true);

// A path argument, made absolute: the door runs in a directory of its own.
inline std::string arg(int argc, char** argv, int i, const char* dflt) {
    const char* given = argc > i ? argv[i] : dflt;
    char* real = realpath(given, nullptr);
    std::string out = real ? real : given;
    std::free(real);
    return out;
}

// The start-up's questions answered the way a bench wants them, until the board shows: the key
// to type after what the door wrote since the last answer (`answered` is where that ended).
inline const char* kBoardShown = "Score For This Round";
inline std::string startUpAnswer(const std::string& output, size_t& answered) {
    const size_t from = output.size() > answered ? answered : (output.size() > 600 ? output.size() - 600 : 0);
    answered = output.size();
    const std::string tail = output.substr(from);
    auto has = [&](const char* s) { return tail.find(s) != std::string::npos; };
    if (has("Enter Your Name")) return "BENCH SYSOP\r";
    if (has("Alias") || has("Music")) return "N";
    if (has("(Y/N)") || has("ANSI")) return "Y";
    return "\r";
}

inline double ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

inline double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// CPU nanoseconds and timeslices run (each a wake-up), from /proc/PID/schedstat.
struct SchedStat {
    long long cpuNs = 0, waitNs = 0, slices = 0;
};

inline SchedStat schedStat(pid_t pid) {
    SchedStat s;
    std::ifstream in("/proc/" + std::to_string(pid) + "/schedstat");
    in >> s.cpuNs >> s.waitNs >> s.slices;
    return s;
}

// A "key: value ..." line of /proc/PID/<file> as a number (-1 when absent), e.g.
// procValue(pid, "status", "VmHWM:") in kB, procValue(pid, "io", "syscw:").
inline long procValue(pid_t pid, const char* file, const std::string& key) {
    std::ifstream f("/proc/" + std::to_string(pid) + "/" + file);
    std::string k, rest;
    long v = -1;
    while (f >> k) {
        if (k == key) {
            f >> v;
            return v;
        }
        std::getline(f, rest);
    }
    return -1;
}

}  // namespace bench
