// POSIX record locks (fcntl) on whole files, so doors on many nodes, on one machine or sharing
// an NFS directory, take turns at the shared files. A lock belongs to the process and goes
// when the process closes any descriptor of that file, so each file is opened once per use.
#pragma once
#include <sys/types.h>

#include <cstddef>
#include <string>
#include <string_view>

#include "host/failure_codes.h"

struct stat;

namespace host {

// An open descriptor that is closed (and its locks given back) however the operation ends;
// close() reports the close's own error on the ordinary way out.
struct OpenFile {
    int fd = -1;
    OpenFile() = default;
    explicit OpenFile(int d) : fd(d) {}
    OpenFile(const OpenFile&) = delete;
    OpenFile& operator=(const OpenFile&) = delete;
    ~OpenFile();
    // 0, or the errno of the close.
    int close();
};

// Opens path with the open(2) flags (close-on-exec, and without blocking on a pipe in the file's
// place) when it is a regular file. Returns 0, the errno of the refusal, or kNotRegularFile.
int openRegularFile(const std::string& path, int flags, OpenFile& out);
// The same for reading and writing, creating the file when missing.
int openSharedFile(const std::string& path, OpenFile& out);

// Why a file cannot be read as a regular file: 0 when it can, else the errno or kNotRegularFile.
int fileProblem(const std::string& path);

// Blocks until the whole file is locked for reading (shared) or writing (exclusive).
// Returns 0, or the errno of the refusal (ENOLCK when the file system keeps no locks).
int lockWholeFile(int fd, bool exclusive);
// The same without waiting: EAGAIN while another process holds a lock in the way.
int tryLockWholeFile(int fd, bool exclusive);
// Waits up to about ms for the lock (a timer that repeats until the wait is over bounds it,
// however late the blocking call starts): 0, EAGAIN when another process still holds it, or the
// errno of the refusal.
int lockWholeFileWithin(int fd, bool exclusive, int ms);
// The signal that timer raises (a real-time one, so SIGALRM stays a request to end the call), and
// putting its do-nothing handler in place; false when it cannot be.
int lockWaitSignal();
bool installLockWaitHandler();
// Called between arming the timer and the blocking call: tests stretch that moment to make the
// timer's first tick come before the wait begins.
extern void (*beforeLockWait)();
// Gives the lock back; 0 or errno.
int unlockWholeFile(int fd);

// Reads up to len bytes at offset, going on after short reads; fewer only at the end of the
// file. Returns 0 with the count in `got`, or the errno (`got` then says what was read before).
int readAt(int fd, void* buf, size_t len, off_t offset, size_t& got);
// Writes all len bytes at offset in one write. Returns 0, or the errno (ENOSPC for a short write).
// A write that fails leaves a file it would have made longer at its old size, so a full disk
// never leaves part of a record behind.
int writeAt(int fd, const void* buf, size_t len, off_t offset);
// The file's size in bytes into `size`: 0, or the errno.
int fileSize(int fd, off_t& size);
// A whole write goes through a temporary file beside its file: the file's name, this mark and
// six characters.
inline constexpr const char* kTemporaryMark = ".new-";
// Writes `bytes` into a new temporary file beside `path`, complete and on disk, with `mode` and,
// when `owner` is given, its owner and group. Returns 0 with the file's name in `temp`, or the
// errno of the step that failed (EPERM: the owner could not be given), leaving nothing behind.
int writeTemporary(const std::string& path, std::string_view bytes, mode_t mode, const struct stat* owner,
                   std::string& temp);
// Puts `bytes` under `path` whole: written to a new file beside it, flushed to disk and renamed
// over it, so a reader sees the old file or the new one, never part of one. The new file takes
// the owner, group and mode of `like` (the old file), or mode 0644 less the umask when null.
// Returns 0, or the errno of the step that failed (EPERM: the owner could not be given); the
// old file is then as it was and no new file is left behind.
int replaceFile(const std::string& path, std::string_view bytes, const struct stat* like);

// False when `path` now names another file than the open descriptor (a new file was renamed
// over it); true when it is the same file, or when path cannot be looked at.
bool stillNamed(int fd, const char* path);

}  // namespace host
