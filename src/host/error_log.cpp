#include "host/error_log.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <syslog.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "host/failure_codes.h"
#include "host/shared_file.h"

namespace host {

namespace {
bool writeWhole(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        bytes.remove_prefix(static_cast<size_t>(n));
    }
    return true;
}
}  // namespace

void FileErrorLog::append(std::string_view line) {
    std::string text(line);
    text += '\n';
    lines.push_back(text);
    // A pipe or a device put in its place cannot hold the door; a log that cannot be written
    // must not end the door a second time.
    OpenFile file;
    int err = openRegularFile(path, O_WRONLY | O_APPEND | O_CREAT, file);
    errno = 0;
    if (err == 0 && !writeWhole(file.fd, text)) err = errno != 0 ? errno : EIO;
    if (err == 0 || !journal) return;
    if (!toldWhy) {
        journal("cannot write " + path + ": " + systemReason(err) + "; its lines go here");
        toldWhy = true;
    }
    journal(line);
}

void FileErrorLog::systemJournal(std::string_view line) {
    static const bool opened = [] {
        openlog("mosscard", LOG_PID, LOG_USER);
        return true;
    }();
    (void)opened;
    syslog(LOG_ERR, "%.*s", static_cast<int>(line.size()), line.data());
}

void FileErrorLog::noteCallerFd(int fd) {
    struct stat st{};
    if (fd >= 0 && fstat(fd, &st) == 0) callerFiles.push_back(FileId{st.st_dev, st.st_ino});
}

void FileErrorLog::repeatOnStderr() {
    struct stat st{};
    if (fstat(STDERR_FILENO, &st) != 0) return;
    // A socket on standard error is a caller's connection, whichever descriptor the line uses.
    if (S_ISSOCK(st.st_mode)) return;
    for (const FileId& id : callerFiles)
        if (id.dev == st.st_dev && id.ino == st.st_ino) return;
    for (const std::string& line : lines) writeWhole(STDERR_FILENO, line);
    lines.clear();
}

}  // namespace host
