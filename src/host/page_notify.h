// Telling a sysop who is not watching that a caller pages: the program the environment variable
// MOSSCARD_PAGE_NOTIFY names is started with the node number and the caller's name.
#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace host {

inline constexpr const char* kPageNotifyVariable = "MOSSCARD_PAGE_NOTIFY";

// Starts the page-notify program, if one is named, detached (below). 0, or why the one named
// could not be started (an errno).
int notifyPage(int node, std::string_view callerName);

// Starts a program detached from the door: a session of its own, standard input, output and
// error on /dev/null, none of the door's other descriptors (the caller's line among them), never
// waited for. No shell comes between: the arguments reach it as they are. `args[0]` is looked up
// in PATH when it has no slash. 0, or the errno of what kept it from starting.
int startDetached(const std::vector<std::string>& args);

}  // namespace host
