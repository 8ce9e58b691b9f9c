#include "doorkit/kit.h"
#include "host/door_files.h"

std::string GETDRIVE() { return std::string(1, host::kDrive) + ":"; }

std::string GETDIR() {
    const std::string d = host::currentDirectory();
    if (d.empty()) return {};
    return host::toDosPath(d);
}

void SETDIR(std::string_view path) {
    // One tree: the drive letter only says which tree, and there is one.
    const std::string p = host::fromDosPath(path);
    host::changeDirectory(p.empty() ? "/" : p);
}
