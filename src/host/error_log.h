// The door directory's error log: one line for every ending that is not the call's own course
// (a configuration, drop-file or line failure, a missing file, the error trap) and for the few
// faults the door works round, so that a sysop can see later why a node ended, headless or not.
#pragma once
#include <sys/types.h>

#include <string>
#include <string_view>
#include <vector>

namespace host {

inline constexpr const char* kErrorLogName = "error.log";

struct ErrorLog {
    virtual ~ErrorLog() = default;
    // One finished line (no line break).
    virtual void append(std::string_view line) = 0;
    // A descriptor of the caller's line: nothing meant for the sysop may go out on it.
    virtual void noteCallerFd(int fd) {}
};

// Appends to a file (one write per line, O_APPEND, so nodes sharing it never cut into each
// other's lines) and repeats each line on standard error once the sysop's terminal is given
// back, unless standard error is the caller's line. A line the file cannot take goes to the
// system's log (syslog, the journal) too: a headless node must leave a trace somewhere.
struct FileErrorLog final : ErrorLog {
    // Where a line goes when the file refuses it; the system's log unless a test says otherwise.
    using Journal = void (*)(std::string_view line);
    explicit FileErrorLog(std::string filePath, Journal toJournal = &systemJournal)
        : path(std::move(filePath)), journal(toJournal) {}
    static void systemJournal(std::string_view line);
    void append(std::string_view line) override;
    void noteCallerFd(int fd) override;
    // Writes the lines logged so far to standard error (after the terminal is restored).
    void repeatOnStderr();

    std::string path;
    Journal journal;
    bool toldWhy = false;  // the journal has been told once why the file is not written
    std::vector<std::string> lines;
    struct FileId {
        dev_t dev;
        ino_t ino;
    };
    std::vector<FileId> callerFiles;
};

}  // namespace host
