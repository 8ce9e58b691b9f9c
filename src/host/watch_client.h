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

// Lists the nodes running in the current directory and who is on each.
int listWatchNodes();

}  // namespace host
