#include "host/door_files.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

#include "host/ascii_text.h"

namespace host {

namespace {
bool exists(const std::string& p) {
    struct stat st{};
    return lstat(p.c_str(), &st) == 0;
}

// The entry of dir whose name equals `name` ignoring case; empty when none.
std::string caseMatch(const std::string& dir, const std::string& name) {
    DIR* d = opendir(dir.empty() ? "." : dir.c_str());
    if (!d) return {};
    std::string found;
    while (dirent* e = readdir(d)) {
        if (equalsIgnoringAsciiCase(e->d_name, name)) {
            found = e->d_name;
            break;
        }
    }
    closedir(d);
    return found;
}
}  // namespace

std::string fromDosPath(std::string_view dosPath) {
    std::string p(dosPath);
    if (p.size() >= 2 && p[1] == ':' && ((p[0] | 0x20) >= 'a' && (p[0] | 0x20) <= 'z')) p.erase(0, 2);
    for (char& c : p)
        if (c == '\\') c = '/';
    return p;
}

std::string resolvePath(std::string_view dosName) {
    const std::string p = fromDosPath(dosName);
    if (p.empty() || exists(p)) return p;
    // Walk the components, keeping each one that exists as written and matching the others.
    std::string out = p[0] == '/' ? "/" : "";
    size_t i = p[0] == '/' ? 1 : 0;
    while (i <= p.size()) {
        size_t j = p.find('/', i);
        if (j == std::string::npos) j = p.size();
        const std::string part = p.substr(i, j - i);
        if (!part.empty()) {
            std::string next = out + part;
            if (!exists(next) && part != "." && part != "..") {
                const std::string m = caseMatch(out, part);
                if (!m.empty()) next = out + m;
            }
            out = next;
            if (j < p.size()) out += '/';
        }
        i = j + 1;
    }
    return out;
}

std::string absolutePath(std::string_view dosName) {
    const std::string p = resolvePath(dosName);
    if (!p.empty() && p[0] == '/') return p;
    std::string dir = currentDirectory();
    if (dir.empty() || dir.back() != '/') dir += '/';
    return dir + (p.rfind("./", 0) == 0 ? p.substr(2) : p);
}

std::string currentDirectory() {
    std::vector<char> buf(4096);
    if (!getcwd(buf.data(), buf.size())) return {};
    return buf.data();
}

int changeDirectory(const std::string& path) { return chdir(path.c_str()) == 0 ? 0 : errno; }

std::string toDosPath(const std::string& linuxPath) {
    std::string out;
    out += kDrive;
    out += ':';
    std::string rest = linuxPath;
    for (char& c : rest)
        if (c == '/') c = '\\';
    if (rest.empty() || rest[0] != '\\') out += '\\';
    out += rest;
    return out;
}

}  // namespace host
