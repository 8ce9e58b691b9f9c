#include "host/machine.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "host/shared_file.h"

namespace host {

Machine machine;

namespace {
volatile sig_atomic_t gEndRequested = 0;
int gPipe[2] = {-1, -1};
EmergencyRestore gRestore = nullptr;
EmergencyRestore gCleanup = nullptr;

void onEnd(int) {
    gEndRequested = 1;
    wakeWaits();
}

void onFatal(int sig) {
    if (gRestore) gRestore();
    if (gCleanup) gCleanup();
    signal(sig, SIG_DFL);
    raise(sig);
}
}  // namespace

void wakeWaits() {
    const int saved = errno;
    if (gPipe[1] >= 0) {
        const char b = 1;
        (void)!write(gPipe[1], &b, 1);
    }
    errno = saved;
}

void installSignalHandlers() {
    if (gPipe[0] < 0 && pipe2(gPipe, O_NONBLOCK | O_CLOEXEC) != 0) gPipe[0] = gPipe[1] = -1;
    struct sigaction sa{};
    sa.sa_handler = onEnd;
    sigemptyset(&sa.sa_mask);
    // Every signal whose default would end the door without a word asks for the call to end
    // instead, so the door leaves as for SIGTERM: the caller's line closed, its socket removed.
    for (int s : {SIGTERM, SIGHUP, SIGINT, SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF, SIGIO, SIGPWR,
                  SIGSTKFLT})
        sigaction(s, &sa, nullptr);
    for (int s = SIGRTMIN; s <= SIGRTMAX; ++s)
        if (s != lockWaitSignal()) sigaction(s, &sa, nullptr);
    installLockWaitHandler();
    sa.sa_handler = onFatal;
    sa.sa_flags = SA_RESETHAND;
    for (int s : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGTRAP, SIGSYS, SIGXCPU}) sigaction(s, &sa, nullptr);
    signal(SIGPIPE, SIG_IGN);  // a dead line is a lost carrier, seen at the write
    // A file grown past the size limit: the write fails with EFBIG and reaches the failed-write
    // error, instead of the signal ending the door in the middle of a record.
    signal(SIGXFSZ, SIG_IGN);
}

void ignoreBreakSignals() {
    signal(SIGINT, SIG_IGN);
    signal(SIGQUIT, SIG_IGN);
}

bool endRequested() { return gEndRequested != 0; }
void clearEndRequest() { gEndRequested = 0; }
int signalFd() { return gPipe[0]; }

void drainSignalFd() {
    char buf[64];
    if (gPipe[0] >= 0)
        while (read(gPipe[0], buf, sizeof buf) > 0) {
        }
}

void setEmergencyRestore(EmergencyRestore fn) { gRestore = fn; }
void setEmergencyCleanup(EmergencyRestore fn) { gCleanup = fn; }

void resetHostRecords() {
    machine.screen.reset();
    clearEndRequest();
}

void SystemShell::run() {
    const char* sh = std::getenv("SHELL");
    if (!sh || !*sh) sh = "/bin/sh";
    const pid_t pid = fork();
    if (pid == 0) {
        signal(SIGINT, SIG_DFL);
        signal(SIGQUIT, SIG_DFL);
        signal(SIGPIPE, SIG_DFL);
        signal(SIGXFSZ, SIG_DFL);  // ignored signals stay ignored across exec
        signal(SIGTSTP, SIG_DFL);  // the sysop's shell has job control
        execl(sh, sh, "-i", static_cast<char*>(nullptr));
        _exit(127);
    }
    if (pid > 0) {
        int status = 0;
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }
}

}  // namespace host
