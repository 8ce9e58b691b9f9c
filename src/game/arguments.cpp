/*
 * Turns the program's words into ProgramOptions and holds the usage and version texts.
 * parseArguments reads the words in order: words not starting with a dash gather into the command
 * line, and options set flags, the caller's line or the character set. The first error ends the
 * loop. After it, --watch and --check are checked against what else was given.
 */
#include "game/arguments.h"

#include <charconv>

const char* const kUsage =
    "usage: mosscard [LOCAL] [NAME.CNF] [--stdio | --socket FD | --connect [HOST:]PORT]\n"
    "                [--charset auto|cp437|utf8 | --utf8] [--help | -h | -?] [--version]\n"
    "       mosscard --check [LOCAL] [NAME.CNF]\n"
    "       mosscard --watch [N | PATH]\n"
    "\n"
    "A card game door for bulletin-board systems. Run it in the door's directory.\n"
    "  LOCAL        play at this keyboard, without a BBS\n"
    "  NAME.CNF     the node's configuration file (default: MCARD01.CNF)\n"
    "  --stdio      the caller is on standard input and output\n"
    "  --socket FD  the caller is on the inherited socket FD\n"
    "  --connect [HOST:]PORT\n"
    "               the caller is on a TCP server the BBS started (on this machine unless\n"
    "               HOST is named); plain bytes, no telnet\n"
    "  --charset auto|cp437|utf8\n"
    "               the caller's character set: asked of his terminal before the first\n"
    "               screen (auto, the default), or code page 437 or UTF-8 whatever it is\n"
    "  --utf8       the same as --charset utf8\n"
    "  --help, -h   show this text\n"
    "  --version    show the version\n"
    "  --check      check this node's set-up as the BBS's user would run it: the configuration,\n"
    "               the drop file, the files the door writes and the caller's line; changes\n"
    "               nothing, opens no serial device; prints \"ready\" (exit 0) or each problem\n"
    "               (exit 1)\n"
    "  --watch N    show node N's local screen on this terminal and type its sysop's keys\n"
    "               (node N of the door's directory, or the socket PATH); Ctrl-] detaches.\n"
    "               Without N, list the running nodes and their callers\n";

const char* const kVersionText = "MOSSCARD v1.0\n";

namespace {
// "--name VALUE" or "--name=VALUE": whether `a` is the option, and its value (false: none).
bool isOption(const std::string& a, const std::string& name) {
    // Exact match, or a word starting with the name and '=': "--charset=utf8" matches "--charset",
    // but "--charsetx" does not.
    return a == name || a.rfind(name + "=", 0) == 0;
}
// Only called after isOption matched, so a longer word is the "=VALUE" form: "--socket=5" gives
// "5", and "--charset=" gives an empty value with true. Otherwise the next word is the value,
// whatever it starts with, and i moves past it.
bool optionValue(const std::vector<std::string>& args, size_t& i, const std::string& name, std::string& value) {
    if (args[i].size() > name.size()) {
        value = args[i].substr(name.size() + 1);
        return true;
    }
    if (i + 1 >= args.size()) return false;
    value = args[++i];
    return true;
}

// The whole text must be digits: empty text, trailing characters or a value beyond int all fail. A
// leading minus parses, so callers reject negatives themselves.
bool wholeNumber(std::string_view text, int& out) {
    const auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc{} && p == text.data() + text.size();
}

// [HOST:]PORT, an IPv6 address in brackets: [::1]:2323.
bool hostAndPort(const std::string& text, std::string& host, uint16_t& port) {
    std::string portText;
    // Bracket form: "[::1]:2323" finds ']' at 4, giving host "::1" and port "2323". "[]" (close <
    // 2) and a ']' without ':' right after it both fail.
    if (!text.empty() && text[0] == '[') {
        const size_t close = text.find(']');
        if (close == std::string::npos || close < 2 || text.compare(close + 1, 1, ":") != 0) return false;
        host = text.substr(1, close - 1);
        portText = text.substr(close + 2);
    } else if (const size_t colon = text.rfind(':'); colon != std::string::npos) {
        host = text.substr(0, colon);
        portText = text.substr(colon + 1);
        if (host.find(':') != std::string::npos) return false;
    } else {
        // No colon: all of it is the port, and host is left as the caller passed it.
        portText = text;
    }
    int n = 0;
    // "0", "70000" and "23x" all fail.
    if (!wholeNumber(portText, n) || n < 1 || n > 65535) return false;
    port = static_cast<uint16_t>(n);
    return true;
}
}  // namespace

ProgramOptions parseArguments(const std::vector<std::string>& args) {
    ProgramOptions o;
    // The caller is on one line only.
    std::string lineOption;
    // The same line option twice is no error, and the later one wins. "--stdio --socket 3" gives
    // "--stdio and --socket exclude each other".
    auto giveLine = [&](const std::string& option, LineGiven::Kind kind) {
        if (!lineOption.empty() && lineOption != option) o.error = lineOption + " and " + option + " exclude each other";
        lineOption = option;
        o.line.kind = kind;
    };
    // One character set: a second that differs is a mistake, not a choice.
    std::string charsetOption;
    // A repeat that agrees, such as "--utf8 --charset utf8", passes. "--utf8 --charset cp437" is
    // an error naming both.
    auto giveCharset = [&](ProgramOptions::Charset c, const std::string& option) {
        if (o.charsetGiven && c != o.charset) o.error = charsetOption + " and " + option + " exclude each other";
        o.charset = c;
        o.charsetGiven = true;
        charsetOption = option;
    };
    // An error set inside a helper ends the loop at the next test.
    for (size_t i = 0; i < args.size() && o.error.empty(); ++i) {
        const std::string& a = args[i];
        if (a == "-h" || a == "-?") {
            o.help = true;  // what people type first; no door's command-line word looks like it
        } else if (a.size() > 1 && a[0] == '-' && a[1] != '-') {
            // A typing slip such as -x must not start a call that looks for a drop file.
            o.error = "unknown option " + a;
            break;
        } else if (a.rfind("--", 0) != 0) {
            if (!o.commandLine.empty()) o.commandLine += ' ';
            o.commandLine += a;
        } else if (a == "--stdio") {
            giveLine(a, LineGiven::Kind::Stdio);
        } else if (a == "--utf8") {
            giveCharset(ProgramOptions::Charset::utf8, a);
        } else if (isOption(a, "--charset")) {
            std::string v;
            const bool given = optionValue(args, i, "--charset", v);
            // The value is matched exactly, so "UTF8" is refused.
            if (given && (v == "auto" || v == "cp437" || v == "utf8")) {
                giveCharset(v == "auto"    ? ProgramOptions::Charset::automatic
                            : v == "utf8" ? ProgramOptions::Charset::utf8
                                          : ProgramOptions::Charset::cp437,
                            "--charset " + v);
            } else {
                o.error = "--charset needs auto, cp437 or utf8" + (v.empty() ? "" : ", not \"" + v + "\"");
                break;
            }
        } else if (a == "--help") {
            o.help = true;
        } else if (a == "--version") {
            o.version = true;
        } else if (a == "--check") {
            o.check = true;
        } else if (isOption(a, "--watch")) {
            o.watch = true;
            // The node is optional: without one the running nodes are listed.
            if (a.size() > 7) o.watchTarget = a.substr(8);
            else if (i + 1 < args.size() && args[i + 1].rfind("--", 0) != 0) o.watchTarget = args[++i];
        } else if (isOption(a, "--socket")) {
            std::string v;
            int fd = -1;
            if (!optionValue(args, i, "--socket", v) || !wholeNumber(v, fd) || fd < 0) {
                o.error = "--socket needs a descriptor number" + (v.empty() ? "" : ", not \"" + v + "\"");
                break;
            }
            // The name is passed without its value, so "--socket=5" and "--socket 5" count as one
            // option when repeated.
            giveLine("--socket", LineGiven::Kind::Socket);
            o.line.fd = fd;
        } else if (isOption(a, "--connect")) {
            std::string v;
            if (!optionValue(args, i, "--connect", v) || !hostAndPort(v, o.line.host, o.line.tcpPort)) {
                o.error = "--connect needs [HOST:]PORT" + (v.empty() ? "" : ", not \"" + v + "\"");
                break;
            }
            giveLine("--connect", LineGiven::Kind::Connect);
        } else {
            o.error = "unknown option " + a;
            break;
        }
    }
    // --watch stands alone: any line option, character set or command-line word is an error.
    if (o.error.empty() && o.watch && (o.line.kind != LineGiven::Kind::None || o.charsetGiven || !o.commandLine.empty()))
        o.error = "--watch takes nothing but a node number or a socket's path";
    // Only --watch and line options are refused here. A character set and command-line words pass
    // with --check.
    if (o.error.empty() && o.check && (o.watch || o.line.kind != LineGiven::Kind::None))
        o.error = "--check takes nothing but LOCAL and the configuration's name";
    return o;
}
