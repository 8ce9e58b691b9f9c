#include "game/arguments.h"

#include <charconv>

const char* const kUsage =
    "usage: mosscard [LOCAL] [NAME.CNF] [--stdio | --socket FD] [--utf8] [--help] [--version]\n"
    "\n"
    "A card game door for bulletin-board systems. Run it in the door's directory.\n"
    "  LOCAL        play at this keyboard, without a BBS\n"
    "  NAME.CNF     the node's configuration file (default: MCARD01.CNF)\n"
    "  --stdio      the caller is on standard input and output\n"
    "  --socket FD  the caller is on the inherited socket FD\n"
    "  --utf8       send the caller UTF-8 instead of code page 437\n"
    "  --help       show this text\n"
    "  --version    show the version\n";

const char* const kVersionText = "MOSSCARD v1.0\n";

ProgramOptions parseArguments(const std::vector<std::string>& args) {
    ProgramOptions o;
    // The caller is on one line only.
    std::string lineOption;
    auto giveLine = [&](const std::string& option, LineGiven::Kind kind) {
        if (!lineOption.empty() && lineOption != option) o.error = lineOption + " and " + option + " exclude each other";
        lineOption = option;
        o.line.kind = kind;
    };
    for (size_t i = 0; i < args.size() && o.error.empty(); ++i) {
        const std::string& a = args[i];
        if (a.rfind("--", 0) != 0) {
            if (!o.commandLine.empty()) o.commandLine += ' ';
            o.commandLine += a;
        } else if (a == "--stdio") {
            giveLine(a, LineGiven::Kind::Stdio);
        } else if (a == "--utf8") {
            o.utf8 = true;
        } else if (a == "--help") {
            o.help = true;
        } else if (a == "--version") {
            o.version = true;
        } else if (a == "--socket" || a.rfind("--socket=", 0) == 0) {
            std::string v;
            if (a == "--socket") {
                if (i + 1 >= args.size()) {
                    o.error = "--socket needs a descriptor number";
                    break;
                }
                v = args[++i];
            } else {
                v = a.substr(9);
            }
            int fd = -1;
            const auto [p, ec] = std::from_chars(v.data(), v.data() + v.size(), fd);
            if (ec != std::errc{} || p != v.data() + v.size() || fd < 0) {
                o.error = "--socket needs a descriptor number, not \"" + v + "\"";
                break;
            }
            giveLine("--socket", LineGiven::Kind::Socket);
            o.line.fd = fd;
        } else {
            o.error = "unknown option " + a;
            break;
        }
    }
    return o;
}
