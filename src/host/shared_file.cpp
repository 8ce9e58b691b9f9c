#include "host/shared_file.h"

#include <fcntl.h>
#include <sys/syscall.h>
#include <sys/time.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace host {

OpenFile::~OpenFile() {
    if (fd >= 0) ::close(fd);
}

int OpenFile::close() {
    const int d = fd;
    fd = -1;
    // On NFS a failed write may only show here; EINTR still closed the descriptor.
    if (d >= 0 && ::close(d) != 0 && errno != EINTR) return errno;
    return 0;
}

namespace {
// One fcntl lock call on the whole file: 0 or its errno.
int setLockOnce(int fd, short type, int command) {
    struct flock fl{};
    fl.l_type = type;
    fl.l_whence = SEEK_SET;
    fl.l_start = 0;
    fl.l_len = 0;  // to the end of the file, however far it grows
    return fcntl(fd, command, &fl) == 0 ? 0 : errno;
}

int setLock(int fd, short type, int command) {
    for (;;) {
        const int err = setLockOnce(fd, type, command);
        // A signal (hang-up, end request) breaks the wait: the holder only ever keeps a lock for
        // one file operation, so keep waiting; the request is seen at the next key poll.
        if (err != EINTR) return err;
    }
}

void onLockTimer(int) {}

// A timer that interrupts this thread every `ms` until it is deleted: a repeating one, so that a
// tick that comes before fcntl has begun to block (a loaded machine) is followed by another that
// ends the wait. Aimed at the calling thread, so no other thread takes the signal instead.
struct LockWaitTimer {
    timer_t id{};
    bool made = false;
    explicit LockWaitTimer(int ms) {
        sigevent ev{};
        ev.sigev_notify = SIGEV_THREAD_ID;
        ev.sigev_signo = lockWaitSignal();
        ev._sigev_un._tid = static_cast<pid_t>(syscall(SYS_gettid));
        if (timer_create(CLOCK_MONOTONIC, &ev, &id) != 0) return;
        made = true;
        itimerspec t{};
        t.it_value.tv_sec = ms / 1000;
        t.it_value.tv_nsec = static_cast<long>(ms % 1000) * 1000000L;
        t.it_interval = t.it_value;
        if (timer_settime(id, 0, &t, nullptr) != 0) {
            timer_delete(id);
            made = false;
        }
    }
    ~LockWaitTimer() {
        if (made) timer_delete(id);
    }
    LockWaitTimer(const LockWaitTimer&) = delete;
    LockWaitTimer& operator=(const LockWaitTimer&) = delete;
};
}  // namespace

int openRegularFile(const std::string& path, int flags, OpenFile& out) {
    // Non-blocking, so that a pipe put in the file's place cannot hold the door at the open.
    OpenFile file(open(path.c_str(), flags | O_CLOEXEC | O_NONBLOCK, 0666));
    if (file.fd < 0) return errno;
    struct stat st{};
    if (fstat(file.fd, &st) != 0) return errno;
    if (!S_ISREG(st.st_mode)) return kNotRegularFile;
    out.fd = file.fd;
    file.fd = -1;
    return 0;
}

int openSharedFile(const std::string& path, OpenFile& out) { return openRegularFile(path, O_RDWR | O_CREAT, out); }

int fileProblem(const std::string& path) {
    OpenFile file;
    return openRegularFile(path, O_RDONLY, file);
}

int lockWholeFile(int fd, bool exclusive) { return setLock(fd, exclusive ? F_WRLCK : F_RDLCK, F_SETLKW); }

int tryLockWholeFile(int fd, bool exclusive) {
    const int err = setLock(fd, exclusive ? F_WRLCK : F_RDLCK, F_SETLK);
    return err == EACCES ? EAGAIN : err;  // some systems answer a held lock with EACCES
}

int lockWaitSignal() { return SIGRTMIN + 2; }

bool installLockWaitHandler() {
    // Without SA_RESTART: the tick ends the blocking wait.
    static const bool handled = [] {
        struct sigaction sa{};
        sa.sa_handler = onLockTimer;
        sigemptyset(&sa.sa_mask);
        return sigaction(lockWaitSignal(), &sa, nullptr) == 0;
    }();
    return handled;
}

void (*beforeLockWait)() = nullptr;

int lockWholeFileWithin(int fd, bool exclusive, int ms) {
    if (ms <= 0) return tryLockWholeFile(fd, exclusive);
    // The kernel hands the lock over the moment it is given back; the timer bounds the blocking
    // wait, so the caller can look at its line and signals between waits.
    if (!installLockWaitHandler()) return EAGAIN;
    int err = 0;
    {
        LockWaitTimer timer(ms);
        if (!timer.made) return EAGAIN;
        if (beforeLockWait) beforeLockWait();
        err = setLockOnce(fd, exclusive ? F_WRLCK : F_RDLCK, F_SETLKW);
    }
    // EDEADLK: the kernel saw a cycle with another waiter; trying again later resolves it.
    return err == EINTR || err == EACCES || err == EDEADLK ? EAGAIN : err;
}

int unlockWholeFile(int fd) { return setLock(fd, F_UNLCK, F_SETLK); }

int readAt(int fd, void* buf, size_t len, off_t offset, size_t& got) {
    got = 0;
    while (got < len) {
        const ssize_t n = pread(fd, static_cast<char*>(buf) + got, len - got, offset + static_cast<off_t>(got));
        if (n < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        if (n == 0) break;
        got += static_cast<size_t>(n);
    }
    return 0;
}

int writeAt(int fd, const void* buf, size_t len, off_t offset) {
    off_t before = -1;
    if (fileSize(fd, before) != 0) before = -1;
    int err = 0;
    for (;;) {
        const ssize_t n = pwrite(fd, buf, len, offset);
        if (n < 0 && errno == EINTR) continue;
        // A regular file takes a short write only when the disk is full.
        err = n < 0 ? errno : static_cast<size_t>(n) == len ? 0 : ENOSPC;
        break;
    }
    if (err != 0 && before >= 0 && offset + static_cast<off_t>(len) > before) {
        // What part of the bytes went out past the old end goes again (the caller holds the lock).
        (void)!ftruncate(fd, before);
    }
    return err;
}

int writeTemporary(const std::string& path, std::string_view bytes, mode_t mode, const struct stat* owner,
                   std::string& temp) {
    temp = path + kTemporaryMark + "XXXXXX";
    OpenFile file(mkostemp(temp.data(), O_CLOEXEC));
    if (file.fd < 0) return errno;
    int err = 0;
    if (owner && (owner->st_uid != geteuid() || owner->st_gid != getegid()) &&
        fchown(file.fd, owner->st_uid, owner->st_gid) != 0)
        err = EPERM;
    if (err == 0 && fchmod(file.fd, mode) != 0) err = errno;  // after the owner, which clears set-id bits
    if (err == 0) err = writeAt(file.fd, bytes.data(), bytes.size(), 0);
    if (err == 0 && fsync(file.fd) != 0) err = errno;
    if (const int closed = file.close(); err == 0) err = closed;
    if (err != 0) unlink(temp.c_str());
    return err;
}

int replaceFile(const std::string& path, std::string_view bytes, const struct stat* like) {
    mode_t mode = like ? like->st_mode & 07777 : 0644;
    if (!like) {
        const mode_t mask = umask(0);
        umask(mask);
        mode &= ~mask;
    }
    std::string temp;
    if (const int err = writeTemporary(path, bytes, mode, like, temp)) return err;
    if (rename(temp.c_str(), path.c_str()) != 0) {
        const int err = errno;
        unlink(temp.c_str());
        return err;
    }
    // The new name itself must reach the disk too.
    const size_t slash = path.rfind('/');
    OpenFile dir(open(slash == std::string::npos ? "." : path.substr(0, slash + 1).c_str(),
                      O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.fd >= 0) fsync(dir.fd);
    return 0;
}

bool stillNamed(int fd, const char* path) {
    struct stat open{}, named{};
    if (fstat(fd, &open) != 0 || stat(path, &named) != 0) return true;
    return open.st_dev == named.st_dev && open.st_ino == named.st_ino;
}

int fileSize(int fd, off_t& size) {
    struct stat st{};
    if (fstat(fd, &st) != 0) return errno;
    size = st.st_size;
    return 0;
}

}  // namespace host
