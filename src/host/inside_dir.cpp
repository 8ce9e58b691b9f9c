#include "host/inside_dir.h"

#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>

namespace host {

namespace {
std::string realPath(const std::string& path) {
    char* r = ::realpath(path.c_str(), nullptr);
    if (!r) return {};
    std::string out = r;
    std::free(r);
    return out;
}

// What the descriptor is open on, as the kernel names it.
std::string openedPath(int fd) {
    char buf[PATH_MAX + 1];
    const ssize_t n = readlink(("/proc/self/fd/" + std::to_string(fd)).c_str(), buf, PATH_MAX);
    if (n <= 0) return {};
    return std::string(buf, static_cast<size_t>(n));
}
}  // namespace

int checkInsideDirectory(const std::string& dir, int fd, const std::string& path, std::string* where) {
    errno = 0;
    const std::string base = realPath(dir.empty() ? "." : dir);
    // The file actually opened; without /proc, where the name leads now.
    std::string real = openedPath(fd);
    if (real.empty() || real[0] != '/') real = realPath(path);
    if (base.empty() || real.empty()) return errno != 0 ? errno : EACCES;
    const std::string prefix = base == "/" ? base : base + "/";
    if (real.compare(0, prefix.size(), prefix) == 0) return 0;
    if (where) *where = real;
    return kOutsideDirectory;
}

int openInsideDirectory(const std::string& dir, const std::string& path, int flags, OpenFile& out,
                        std::string* where) {
    OpenFile file;
    if (const int err = openRegularFile(path, flags, file)) return err;
    if (const int err = checkInsideDirectory(dir, file.fd, path, where)) return err;
    out.fd = file.fd;
    file.fd = -1;
    return 0;
}

}  // namespace host
