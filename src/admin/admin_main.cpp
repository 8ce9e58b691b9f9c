// mosscard-admin [-d DIR] COMMAND ...: dispatches to the commands of admin_*.cpp.
#include <unistd.h>

#include <cstring>

#include "admin/admin.h"
#include "game/arguments.h"
#include "host/clock.h"
#include "host/door_files.h"

namespace {
// Prints the usage line, then each command's usage text from kAdminCommands. It returns ok even
// though main, when it calls this for an empty command line, exits with usage.
int help(AdminContext& ctx, const std::vector<std::string>&) {
    std::fputs("usage: mosscard-admin [-d DIR] COMMAND ... | mosscard-admin --version\n", ctx.out);
    // The walk stops at the entry whose name is null, so that sentinel must stay last in
    // kAdminCommands.
    for (const AdminEntry* e = kAdminCommands; e->name; ++e) std::fprintf(ctx.out, "  %s\n", e->usage);
    return adminexit::ok;
}
}  // namespace

// One line per command; each command's file declares its function here.
const AdminEntry kAdminCommands[] = {
    {"help", "help                       this list", help},
    {"list", "list [--json]              the players, best total first", adminList},
    {"show", "show NAME                  one player's record", adminShow},
    {"rename", "rename OLD NEW             give a player another name", adminRename},
    {"delete", "delete NAME                remove a player", adminDelete},
    {"reset", "reset [--empty] [--yes]    a new season (a dated copy is kept; asks first on a terminal)", adminReset},
    {"check", "check [--repair]           damage in player.dat (and mending it)", adminCheck},
    {"bulletin", "bulletin [--top N] [--ascii | --ansi | --html] [-o FILE]\n                             a score bulletin for the BBS to show",
     adminBulletin},
    {"visits", "visits                     today's log-ons, per caller", adminVisits},
    {"init", "init DIR                   lay out a new door directory", adminInit},
    {"league", "league init --board NAME --address ZONE:NET/NODE\n"
               "                             this board's league identity and signing key\n"
               "  league export [-o FILE]    this board's players as a signed packet\n"
               "  league import FILE...      other boards' packets into the league table\n"
               "  league trust ADDRESS KEY | league forget ADDRESS\n"
               "                             take a board's new key; drop a board\n"
               "  league boards              the boards in the league table\n"
               "  league bulletin [--top N] [--ascii | --ansi | --html] [-o FILE]\n"
               "                             every board's players ranked together",
     adminLeague},
    {"screens", "screens pack|list|unpack   the screen library (pack FOLDER, unpack FOLDER)", adminScreens},
    {nullptr, nullptr, nullptr},
};

// Fills the context that every command shares, takes an optional leading -d DIR, answers a lone
// --version, and otherwise hands the arguments after the command name to the first matching entry.
int main(int argc, char** argv) {
    AdminContext ctx;
    host::SystemClock clock;
    ctx.clock = &clock;
    ctx.startDir = host::currentDirectory();
    // True only when both stdin and stdout are terminals; reset asks before it acts only in that
    // case.
    ctx.terminal = isatty(STDIN_FILENO) == 1 && isatty(STDOUT_FILENO) == 1;
    std::vector<std::string> args(argv + 1, argv + argc);
    // -d counts only as the very first argument and only with a value after it. For example, "-d
    // /bbs/door list" gives doorDir "/bbs/door" and args ["list"]. A lone "-d" stays as args[0]
    // and is reported as an unknown command.
    if (args.size() >= 2 && args[0] == "-d") {
        ctx.doorDir = args[1];
        args.erase(args.begin(), args.begin() + 2);
    }
    // --version is answered only when it stands alone after any -d; "--version x" goes to the
    // command lookup and fails there.
    if (args.size() == 1 && args[0] == "--version") {
        std::printf("mosscard-admin, %s", kVersionText);
        return adminexit::ok;
    }
    if (args.empty()) {
        help(ctx, args);
        return adminexit::usage;
    }
    for (const AdminEntry* e = kAdminCommands; e->name; ++e) {
        // Names are compared exactly and case-sensitively, and the first match wins.
        if (args[0] == e->name) return e->run(ctx, std::vector<std::string>(args.begin() + 1, args.end()));
    }
    // Goes to stderr rather than ctx.out, with the usage exit code.
    std::fprintf(stderr, "mosscard-admin: no command \"%s\" (mosscard-admin help lists them)\n", args[0].c_str());
    return adminexit::usage;
}
