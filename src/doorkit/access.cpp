#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "doorkit/kit.h"
#include "host/door_files.h"

int16_t ACCESS(std::string_view name) {
    const std::string path = host::resolvePath(name);
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return 1;
    struct stat st{};
    // A directory opens on Linux, but not as a file to read.
    const bool isDir = fstat(fd, &st) == 0 && S_ISDIR(st.st_mode);
    close(fd);
    return isDir ? 1 : 0;
}
