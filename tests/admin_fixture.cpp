#include "admin_fixture.h"

#include <dirent.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace {
std::string readAll(FILE* f) {
    std::string s;
    std::rewind(f);
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) s.append(buf, n);
    return s;
}
}  // namespace

AdminRun AdminTest::run(AdminCommand command, const std::vector<std::string>& args) {
    return runWith(command, args, false, "");
}

AdminRun AdminTest::runAtTerminal(AdminCommand command, const std::vector<std::string>& args, const std::string& typed) {
    return runWith(command, args, true, typed);
}

AdminRun AdminTest::runWith(AdminCommand command, const std::vector<std::string>& args, bool terminal,
                            const std::string& typed) {
    AdminContext ctx;
    ctx.terminal = terminal;
    ctx.in = std::tmpfile();
    std::fwrite(typed.data(), 1, typed.size(), ctx.in);
    std::rewind(ctx.in);
    ctx.doorDir = doorDir;  // "." by default: messages name the test's files plainly
    ctx.startDir = dir;
    ctx.clock = &clock;
    ctx.out = std::tmpfile();
    ctx.err = std::tmpfile();
    AdminRun r;
    r.status = command(ctx, args);
    r.out = readAll(ctx.out);
    r.err = readAll(ctx.err);
    std::fclose(ctx.in);
    std::fclose(ctx.out);
    std::fclose(ctx.err);
    return r;
}

AdminRun AdminTest::runAs(uid_t uid, long fileSizeLimit, AdminCommand command, const std::vector<std::string>& args) {
    FILE* out = std::tmpfile();
    FILE* err = std::tmpfile();
    const pid_t pid = fork();
    if (pid == 0) {
        signal(SIGXFSZ, SIG_IGN);  // a write past the limit fails with EFBIG instead of killing
        if (fileSizeLimit > 0) {
            const rlimit lim{static_cast<rlim_t>(fileSizeLimit), static_cast<rlim_t>(fileSizeLimit)};
            setrlimit(RLIMIT_FSIZE, &lim);
        }
        if (uid != getuid() && setuid(uid) != 0) _exit(99);
        AdminContext ctx;
        ctx.doorDir = ".";
        ctx.startDir = dir;
        ctx.clock = &clock;
        ctx.out = out;
        ctx.err = err;
        const int status = command(ctx, args);
        std::fflush(out);
        std::fflush(err);
        _exit(status);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    AdminRun r;
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    r.out = readAll(out);
    r.err = readAll(err);
    std::fclose(out);
    std::fclose(err);
    return r;
}

std::vector<std::string> AdminTest::files() {
    std::vector<std::string> names;
    DIR* d = opendir(dir.c_str());
    while (dirent* e = readdir(d)) {
        const std::string n = e->d_name;
        if (n != "." && n != "..") names.push_back(n);
    }
    closedir(d);
    std::sort(names.begin(), names.end());
    return names;
}
