// `mosscard --check`: whether this node is set up to take a caller, learnt before one arrives.
// Reads what a call would read, as the user running it (the BBS's user, run so); writes nothing,
// creates nothing, and opens no device: a serial port opened would raise DTR.
#pragma once
#include <string>
#include <string_view>

// Checks the node the command-line words name (the configuration's name, LOCAL) in the current
// directory. `report` gets every reading and then "ready" or each problem; 0 when ready, else 1.
int checkNode(std::string_view commandLine, std::string& report);
