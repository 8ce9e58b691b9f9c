#include "host/page_notify.h"

#include <fcntl.h>
#include <linux/close_range.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>

namespace host {

namespace {

// Every descriptor above standard error closes when the program starts.
void closeOnExecFromThree() {
    if (syscall(SYS_close_range, 3u, ~0u, CLOSE_RANGE_CLOEXEC) == 0) return;
    const long max = sysconf(_SC_OPEN_MAX);
    for (int fd = 3; fd < (max > 0 && max < 65536 ? max : 65536); ++fd) fcntl(fd, F_SETFD, FD_CLOEXEC);
}

// In the child: what the door set up for itself is not the program's.
[[noreturn]] void becomeDetached(std::vector<char*>& argv, int report) {
    for (int s : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGINT, SIGQUIT, SIGPIPE, SIGXFSZ, SIGTERM, SIGHUP})
        signal(s, SIG_DFL);
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    setsid();
    const pid_t pid = fork();  // the program's parent is init, not the door: no one waits for it
    if (pid != 0) _exit(pid > 0 ? 0 : 1);
    const int null = open("/dev/null", O_RDWR);
    if (null >= 0 && dup2(null, 0) == 0 && dup2(null, 1) == 1 && dup2(null, 2) == 2) {
        closeOnExecFromThree();
        execvp(argv[0], argv.data());
    }
    const int e = errno;
    (void)!write(report, &e, sizeof e);
    _exit(127);
}

}  // namespace

int startDetached(const std::vector<std::string>& args) {
    if (args.empty() || args[0].empty()) return ENOENT;
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    // Closed by a successful exec; carries errno when the program could not be started.
    int report[2];
    if (pipe2(report, O_CLOEXEC) != 0) return errno;
    const pid_t pid = fork();
    const int forkError = errno;
    if (pid == 0) becomeDetached(argv, report[1]);
    close(report[1]);
    int status = -1;
    if (pid > 0)
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    int error = 0;
    ssize_t n;
    do n = read(report[0], &error, sizeof error); while (n < 0 && errno == EINTR);
    close(report[0]);
    if (pid < 0) return forkError;
    if (n == static_cast<ssize_t>(sizeof error)) return error;
    // The middle process could not fork the program.
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? 0 : EAGAIN;
}

int notifyPage(int node, std::string_view callerName) {
    const char* program = std::getenv(kPageNotifyVariable);
    if (program == nullptr || *program == '\0') return 0;
    // A name is text from the drop file: it can hold anything but the byte 0.
    const std::string name(callerName.substr(0, callerName.find('\0')));
    return startDetached({program, std::to_string(node), name});
}

}  // namespace host
