// mosscard-admin: the sysop's program. Each command is one function taking the words after
// its name; it prints to the streams it is given and returns the exit status (adminexit). A
// failure deep in a command throws AdminError with that status and its message, made there from
// the host's errno; guarded() (admin_store.h) catches it, prints it and returns the status.
#pragma once
#include <string>
#include <vector>

#include "admin/admin_context.h"

using AdminCommand = int (*)(AdminContext& ctx, const std::vector<std::string>& args);

struct AdminEntry {
    const char* name;
    const char* usage;  // the line `mosscard-admin help` shows
    AdminCommand run;
};

// The commands, in the order help lists them (admin_main.cpp).
extern const AdminEntry kAdminCommands[];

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
