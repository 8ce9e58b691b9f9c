// The built mosscard-admin run as a sysop runs it, its standard output and error caught.
#pragma once
#include <sys/wait.h>

#include <cstdio>
#include <string>

// Runs `mosscard-admin WORDS` (words as a shell reads them) with nothing on standard input;
// returns its exit status, its output in `output`.
inline int runAdminProgram(const std::string& words, std::string& output) {
    const std::string cmd = std::string("'") + MOSSCARD_ADMIN + "' " + words + " 2>&1 </dev/null";
    FILE* p = popen(cmd.c_str(), "r");
    output.clear();
    char buf[4096];
    for (size_t n; (n = fread(buf, 1, sizeof buf, p)) > 0;) output.append(buf, n);
    const int status = pclose(p);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}
