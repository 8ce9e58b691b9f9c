// The program's own options (words beginning with "--") and the command-line text the door
// reads "LOCAL" and the configuration file name from.
#pragma once
#include <string>
#include <vector>

#include "driver/line_choice.h"

struct ProgramOptions {
    std::string commandLine;  // the other words, joined by single spaces
    LineGiven line;           // --stdio, --socket FD: the caller's line named here
    // The caller's character set: asked of his terminal (auto), or as the sysop forces it.
    enum class Charset { automatic, cp437, utf8 };
    Charset charset = Charset::automatic;
    bool charsetGiven = false;  // named on the command line
    bool help = false;
    bool version = false;
    bool check = false;       // --check: report whether this node is set up to take a caller
    bool watch = false;       // --watch: the sysop's window on a running node, not a door
    std::string watchTarget;  // its node number or socket path; empty: list the nodes
    std::string error;        // set when the options cannot be understood
};

ProgramOptions parseArguments(const std::vector<std::string>& args);
extern const char* const kUsage;
extern const char* const kVersionText;
