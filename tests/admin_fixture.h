// The sysop's commands run in-process on a door directory of their own, their output caught.
#pragma once
#include <string>
#include <vector>

#include "admin/admin.h"
#include "player_fixture.h"

struct AdminRun {
    int status = -1;
    std::string out, err;
};

class AdminTest : public PlayerTest {
protected:
    // The command with these arguments, as `mosscard-admin -d DIR COMMAND ARGS...` runs it.
    AdminRun run(AdminCommand command, const std::vector<std::string>& args);
    // The same with a sysop at a terminal who answers a question with `typed`.
    AdminRun runAtTerminal(AdminCommand command, const std::vector<std::string>& args, const std::string& typed);
    // The same in a child process as another user, under a limit on file sizes (0: none): for
    // what root never meets (permissions) and what a full disk does to a write.
    AdminRun runAs(uid_t uid, long fileSizeLimit, AdminCommand command, const std::vector<std::string>& args);
    // The names of the directory's files, sorted.
    std::vector<std::string> files();

    // The door directory the commands work on: the test's own, the current one, by default.
    std::string doorDir = ".";

private:
    AdminRun runWith(AdminCommand command, const std::vector<std::string>& args, bool terminal, const std::string& typed);
};
