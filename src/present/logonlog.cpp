#include "present/logonlog.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "doorkit/kit.h"
#include "doorkit/shared_files.h"
#include "host/machine.h"

namespace {
constexpr std::string_view kSeparator = "-=-=-=-";
constexpr std::string_view kLoggedOn = " Logged On  at ";
constexpr size_t kDateLength = 10, kTimeLength = 8;

// What one pass over the file learns: the start of its first line, whether it ends in a line
// break, and how many of its lines are this caller's log-on lines.
struct LogScan {
    std::string firstLineStart;  // at most the date's 10 characters
    bool firstLineDone = false;
    bool endsWithBreak = true;   // an empty file needs no break either
    int32_t matches = 0;
};

void scanLog(int fd, std::string_view fileName, std::string_view userName, LogScan& scan) {
    // A line longer than a log-on line of this name cannot match: keep only that much of it,
    // so an odd file with endless lines costs no memory.
    const size_t wanted = kDateLength + 1 + userName.size() + kLoggedOn.size() + kTimeLength;
    std::string line;
    bool tooLong = false;
    char buf[65536];
    off_t offset = 0;
    auto endLine = [&] {
        if (!tooLong && !line.empty() && line.back() == '\r') line.pop_back();
        if (!tooLong && isLogonLineOf(line, userName)) ++scan.matches;
        line.clear();
        tooLong = false;
    };
    for (;;) {
        const ssize_t n = host::readAt(fd, buf, sizeof buf, offset);
        if (n < 0) failErrno(errno, fileName);
        if (n == 0) break;
        offset += n;
        for (ssize_t i = 0; i < n; ++i) {
            const char c = buf[i];
            if (!scan.firstLineDone) {
                if (c == '\n') {
                    scan.firstLineDone = true;
                } else if (scan.firstLineStart.size() < kDateLength) {
                    scan.firstLineStart += c;
                }
            }
            if (c == '\n') {
                endLine();
            } else if (line.size() <= wanted) {
                line += c;  // one beyond `wanted` still tells a CR from a longer line
            } else {
                tooLong = true;
            }
        }
        scan.endsWithBreak = buf[n - 1] == '\n';
    }
    if (!line.empty() || tooLong) endLine();
}
}  // namespace

std::string dateText(const host::LocalTime& t) {
    char s[16];
    std::snprintf(s, sizeof s, "%02d-%02d-%04d", t.month % 100, t.day % 100, t.year % 10000);
    return s;
}

std::string timeText(const host::LocalTime& t) {
    int seconds = t.hour * 3600 + t.minute * 60 + t.second + (t.hundredths >= 50 ? 1 : 0);
    char s[16];
    std::snprintf(s, sizeof s, "%02d:%02d:%02d", (seconds / 3600) % 100, seconds / 60 % 60, seconds % 60);
    return s;
}

std::string logonLine(const host::LocalTime& t, std::string_view userName) {
    std::string line = dateText(t);
    line += ' ';
    line += userName;
    line += kLoggedOn;
    line += timeText(t);
    return line;
}

bool parseLogonLine(std::string_view line, LogonEntry& entry) {
    const size_t nameAt = kDateLength + 1, tail = kLoggedOn.size() + kTimeLength;
    if (line.size() < nameAt + tail || line[kDateLength] != ' ' ||
        line.substr(line.size() - tail, kLoggedOn.size()) != kLoggedOn)
        return false;
    entry.date = line.substr(0, kDateLength);
    entry.name = line.substr(nameAt, line.size() - nameAt - tail);
    entry.time = line.substr(line.size() - kTimeLength);
    return true;
}

bool isLogonLineOf(std::string_view line, std::string_view userName) {
    LogonEntry entry;
    return parseLogonLine(line, entry) && entry.name == userName;
}

void LOGONLOG(const std::string& fileName, const std::string& userName, int16_t& count) {
    host::OpenFile file;
    openSharedFile(file, fileName);
    // One lock over the restart, the append and the count: no visit lost, none counted twice.
    lockSharedFile(file, true, fileName);

    const host::LocalTime now = host::machine.clock->now();
    const std::string today = dateText(now);
    LogScan scan;
    scanLog(file.fd, fileName, userName, scan);
    const off_t size = host::fileSize(file.fd);
    if (size < 0) failErrno(errno, fileName);

    std::string add;
    off_t at = size;
    int32_t visits = scan.matches + 1;
    if (size == 0 || scan.firstLineStart != today) {
        // Yesterday's file, or none yet. Emptied rather than deleted: a node already waiting
        // for the lock holds this very file open and must not write into a deleted one.
        if (ftruncate(file.fd, 0) != 0) failErrno(errno, fileName);
        at = 0;
        visits = 1;
    } else {
        // A last line cut short (a crash mid-write) is ended first, so the separator stands alone.
        if (!scan.endsWithBreak) add += "\r\n";
        add += kSeparator;
        add += "\r\n";
    }
    add += logonLine(now, userName);
    add += "\r\n";
    if (const int err = host::writeAt(file.fd, add.data(), add.size(), at)) failErrno(err, fileName);
    if (const int err = file.close()) failErrno(err, fileName);
    count = static_cast<int16_t>(visits > 32767 ? 32767 : visits);
}
