// mosscard-admin: the sysop's program. Each command is one function taking the words after
// its name; it prints to the streams it is given and returns the exit status (adminexit). A
// failure deep in a command throws AdminError with that status and its message, made there from
// the host's errno; guarded() (admin_store.h) catches it, prints it and returns the status.
#pragma once
#include <cstdio>
#include <string>
#include <vector>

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

using AdminCommand = int (*)(AdminContext& ctx, const std::vector<std::string>& args);

struct AdminEntry {
    const char* name;
    const char* usage;  // the line `mosscard-admin help` shows
    AdminCommand run;
};

// The commands, in the order help lists them (admin_main.cpp).
extern const AdminEntry kAdminCommands[];

// Exit statuses every command keeps to.
namespace adminexit {
inline constexpr int ok = 0;
inline constexpr int found = 1;     // check found something; a player or file is not there; a change refused
inline constexpr int usage = 2;     // the command line cannot be understood
inline constexpr int failed = 3;    // a file could not be read or written
}  // namespace adminexit

// The commands, each in its own admin_*.cpp (list to reset: admin_players.cpp).
int adminScreens(AdminContext& ctx, const std::vector<std::string>& args);
int adminList(AdminContext& ctx, const std::vector<std::string>& args);
int adminShow(AdminContext& ctx, const std::vector<std::string>& args);
int adminRename(AdminContext& ctx, const std::vector<std::string>& args);
int adminDelete(AdminContext& ctx, const std::vector<std::string>& args);
int adminReset(AdminContext& ctx, const std::vector<std::string>& args);
int adminCheck(AdminContext& ctx, const std::vector<std::string>& args);
int adminBulletin(AdminContext& ctx, const std::vector<std::string>& args);
int adminVisits(AdminContext& ctx, const std::vector<std::string>& args);
int adminInit(AdminContext& ctx, const std::vector<std::string>& args);
// The league between boards (league_main.cpp).
int adminLeague(AdminContext& ctx, const std::vector<std::string>& args);
