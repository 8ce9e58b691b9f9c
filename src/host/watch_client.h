// `mosscard --watch`: the sysop's end of a node's watch socket.
#pragma once
#include <string>
#include <string_view>

namespace host {

// The socket a --watch argument names: a node number is that node's socket in the current
// directory; anything else is a path.
std::string watchTargetPath(std::string_view target);

// Attaches this terminal to the node until the detach key, the door's end or the terminal's.
// Returns the exit code; what went wrong, or how the watch ended, goes to standard error.
int attachWatch(std::string_view target);

// Why the door on the connected socket `fd` (at `path`) is not to be watched by this user, or ""
// when it may be: a user watches only doors of its own (or root's); root only its own and those
// of the user who owns the socket's directory, the door's user it expects.
std::string watchOwnerProblem(int fd, const std::string& path);

// Lists the nodes running in the current directory and who is on each.
int listWatchNodes();

}  // namespace host
