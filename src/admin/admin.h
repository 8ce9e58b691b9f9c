// mosscard-admin: the sysop's program. Each command is one function taking the words after
// its name; it prints to the streams it is given and returns the exit status.
#pragma once
#include <cstdio>
#include <string>
#include <vector>

struct AdminContext {
    std::string doorDir = ".";  // -d DIR, else the current directory
    FILE* out = stdout;
    FILE* err = stderr;
};

using AdminCommand = int (*)(AdminContext& ctx, const std::vector<std::string>& args);

struct AdminEntry {
    const char* name;
    const char* usage;  // the line `mosscard-admin help` shows
    AdminCommand run;
};

// The commands, each in its own admin_*.cpp.
int adminScreens(AdminContext& ctx, const std::vector<std::string>& args);

// The commands, in the order help lists them (admin_main.cpp).
extern const AdminEntry kAdminCommands[];
