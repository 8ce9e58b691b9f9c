// System calls the door makes for one key of a socket caller at the board (a cursor move): 41
// keys typed 50 ms apart under strace, each counted from the poll that wakes for it to the next
// poll, median. Goal: 3 (poll, read, write).
#include <fstream>

#include "socket_door.h"

namespace {
// The trace cut into wake-ups: each from a poll to the next.
std::vector<std::vector<std::string>> wakeUps(const std::string& path) {
    std::vector<std::vector<std::string>> out;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || line[0] == '-' || line[0] == '+' || line[0] == '<') continue;  // signals, exit
        if (line.rfind("poll(", 0) == 0 || line.rfind("ppoll(", 0) == 0) out.emplace_back();
        if (!out.empty()) out.back().push_back(line);
    }
    return out;
}

// A wake-up for a key: the door read the key the bench typed, "6" or "4", alone.
bool forKey(const std::vector<std::string>& calls) {
    for (const std::string& c : calls)
        if (c.rfind("read(", 0) == 0 && (c.find("\"6\", ") != std::string::npos || c.find("\"4\", ") != std::string::npos) &&
            c.size() > 4 && c.compare(c.size() - 4, 4, " = 1") == 0)
            return true;
    return false;
}
}  // namespace

int main(int argc, char** argv) {
    constexpr int kKeys = 41;
    if (std::system("command -v strace >/dev/null") != 0) {
        std::fprintf(stderr, "strace is not installed (tools/deps.sh installs it)\n");
        return 1;
    }
    char tmpl[] = "/tmp/mosscard-strace-XXXXXX";
    const int fd = mkstemp(tmpl);
    if (fd < 0) return 1;
    close(fd);
    const std::string trace = tmpl;
    linebench::SocketDoor door;
    if (!linebench::startAtBoard(door, argc, argv, {"strace", "-qq", "-s", "8", "-o", trace})) return 1;
    door.quiet(300);
    for (int i = 0; i < kKeys; ++i) {
        door.type(i % 2 == 0 ? "6" : "4");
        door.quiet(50);  // the answer, then the pause before the next key
    }
    door.finish();  // the door sees the hang-up and ends, and strace with it
    std::vector<std::vector<std::string>> keys;
    std::vector<double> counts;
    for (auto& w : wakeUps(trace))
        if (forKey(w)) {
            counts.push_back(static_cast<double>(w.size()));
            keys.push_back(std::move(w));
        }
    std::remove(trace.c_str());
    if (keys.size() != kKeys) {
        std::fprintf(stderr, "found %zu of the %d keys in the trace\n", keys.size(), kKeys);
        return 1;
    }
    const double median = linebench::median(counts);
    std::string names;
    for (const auto& k : keys)
        if (static_cast<double>(k.size()) == median) {
            for (const std::string& c : k) {
                if (!names.empty()) names += ", ";
                names.append(c, 0, c.find('('));
            }
            break;
        }
    std::printf("one key's system calls, in order: %s\n", names.c_str());
    std::printf("system calls per key, socket caller (median of %d): %.0f\n", kKeys, median);
    return 0;
}
