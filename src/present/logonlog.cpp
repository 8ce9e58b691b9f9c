#include "present/logonlog.h"

#include <unistd.h>

#include <cerrno>
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "doorkit/kit.h"
#include "doorkit/shared_files.h"
#include "host/door_files.h"
#include "host/machine.h"

namespace {
constexpr std::string_view kSeparator = "-=-=-=-";
constexpr std::string_view kLoggedOn = " Logged On  at ";
constexpr size_t kDateLength = 10, kTimeLength = 8;

// What one pass over the file learns: the start of its first line, whether it ends in a line
// break, and how many of its lines are this caller's log-on lines.
struct LogScan {
    std::string firstLineStart;  // at most the date's 10 characters
    bool endsWithBreak = true;   // an empty file needs no break either
    int32_t matches = 0;
};

// MM-DD-YYYY as a number that orders dates; -1 for anything else.
long dateOrder(std::string_view date) {
    if (date.size() != kDateLength || date[2] != '-' || date[5] != '-') return -1;
    long v[3] = {};
    const size_t at[3] = {6, 0, 3}, len[3] = {4, 2, 2};
    for (int i = 0; i < 3; ++i)
        for (size_t k = at[i]; k < at[i] + len[i]; ++k) {
            if (date[k] < '0' || date[k] > '9') return -1;
            v[i] = v[i] * 10 + (date[k] - '0');
        }
    return v[0] * 10000 + v[1] * 100 + v[2];
}

bool isLaterDate(std::string_view fileDate, std::string_view today) {
    const long file = dateOrder(fileDate), now = dateOrder(today);
    return file >= 0 && now >= 0 && file > now;
}

void scanLog(int fd, std::string_view fileName, std::string_view userName, LogScan& scan) {
    // A line longer than a log-on line of this name cannot match; one byte more still tells a
    // CR from a longer line.
    const size_t longest = kDateLength + 1 + userName.size() + kLoggedOn.size() + kTimeLength + 1;
    bool first = true;
    const int err = readLogLines(fd, longest, [&](std::string_view line, bool cut) {
        if (first) scan.firstLineStart = line.substr(0, kDateLength);
        first = false;
        if (!cut && isLogonLineOf(line, userName)) ++scan.matches;
    }, scan.endsWithBreak);
    if (err != 0) failErrno(err, fileName);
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

int readLogLines(int fd, size_t longest, const std::function<void(std::string_view, bool)>& onLine,
                 bool& endsWithBreak) {
    std::string line;
    bool cut = false;
    auto endLine = [&] {
        if (!cut && !line.empty() && line.back() == '\r') line.pop_back();
        onLine(line, cut);
        line.clear();
        cut = false;
    };
    char buf[65536];
    endsWithBreak = true;
    for (off_t offset = 0;;) {
        size_t n = 0;
        if (const int why = host::readAt(fd, buf, sizeof buf, offset, n); why != 0) return why;
        if (n == 0) break;
        offset += static_cast<off_t>(n);
        for (const char *p = buf, *end = buf + n; p < end;) {
            const char* nl = static_cast<const char*>(std::memchr(p, '\n', static_cast<size_t>(end - p)));
            const char* stop = nl ? nl : end;
            const size_t room = longest - std::min(longest, line.size());
            const size_t take = std::min(room, static_cast<size_t>(stop - p));
            line.append(p, take);
            if (take < static_cast<size_t>(stop - p)) cut = true;  // a long line costs no memory
            if (nl) endLine();
            p = nl ? nl + 1 : end;
        }
        endsWithBreak = buf[n - 1] == '\n';
    }
    if (!line.empty() || cut) endLine();
    return 0;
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
    off_t size = 0;
    if (const int why = host::fileSize(file.fd, size); why != 0) failErrno(why, fileName);

    std::string add;
    off_t at = size;
    int32_t visits = scan.matches + 1;
    // The clock was put back across midnight: the file still holds the later day's visits, and
    // emptying it would hand every caller his visits again. It keeps them, and this visit joins
    // them, until the clock reaches a day after the file's.
    const bool later = size != 0 && isLaterDate(scan.firstLineStart, today);
    if (later)
        logFault(host::absolutePath(fileName) + " is dated " + scan.firstLineStart + ", later than today (" +
                 today + "): the clock went back; its log-ons are kept and counted");
    if (!later && (size == 0 || scan.firstLineStart != today)) {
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
