// What every command of the sysop's program is given, and the exit statuses it keeps to.
#pragma once
#include <cstdio>
#include <string>

#include "host/clock.h"

struct AdminContext {
    std::string doorDir = ".";  // -d DIR, else the current directory
    std::string startDir;       // where the program was started: relative paths given to a command start there
    FILE* in = stdin;           // where a question's answer is read
    FILE* out = stdout;
    FILE* err = stderr;
    bool terminal = false;      // a person at a terminal who can be asked (not cron, not a pipe)
    host::Clock* clock = nullptr;  // today's date (visits, dated copies, bulletins)
};

// Exit statuses every command keeps to.
namespace adminexit {
inline constexpr int ok = 0;
inline constexpr int found = 1;     // check found something; a player or file is not there; a change refused
inline constexpr int usage = 2;     // the command line cannot be understood
inline constexpr int failed = 3;    // a file could not be read or written
}  // namespace adminexit
