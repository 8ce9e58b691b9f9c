// The door's options that name the caller's line, and the words left for its command line.
#include <gtest/gtest.h>

#include "game/arguments.h"

TEST(Arguments, LineOptions) {
    using Kind = LineGiven::Kind;
    const struct {
        std::vector<std::string> args;
        Kind kind;
        int fd;
        std::string host;
        uint16_t port;
        std::string error;  // the start of it; empty when the options are understood
    } cases[] = {
        {{"MCARD02.CNF"}, Kind::None, -1, "", 0, ""},
        {{"--stdio", "--stdio"}, Kind::Stdio, -1, "", 0, ""},
        {{"--socket", "7"}, Kind::Socket, 7, "", 0, ""},
        {{"--socket=0"}, Kind::Socket, 0, "", 0, ""},
        {{"--connect", "2323"}, Kind::Connect, -1, "", 2323, ""},
        {{"--connect=bbs.example:65535"}, Kind::Connect, -1, "bbs.example", 65535, ""},
        {{"--connect", "[::1]:23"}, Kind::Connect, -1, "::1", 23, ""},
        {{"--connect", ":23"}, Kind::Connect, -1, "", 23, ""},
        {{"--socket", "-1"}, Kind::None, -1, "", 0, "--socket needs a descriptor number, not \"-1\""},
        {{"--socket"}, Kind::None, -1, "", 0, "--socket needs a descriptor number"},
        {{"--connect"}, Kind::None, -1, "", 0, "--connect needs [HOST:]PORT"},
        {{"--connect", "0"}, Kind::None, -1, "", 0, "--connect needs [HOST:]PORT, not \"0\""},
        {{"--connect", "65536"}, Kind::None, -1, "", 0, "--connect needs [HOST:]PORT, not"},
        {{"--connect", "host:"}, Kind::None, -1, "", 0, "--connect needs [HOST:]PORT, not"},
        {{"--connect", "::1:23"}, Kind::None, -1, "", 0, "--connect needs [HOST:]PORT, not"},
        {{"--connect", "[::1]23"}, Kind::None, -1, "", 0, "--connect needs [HOST:]PORT, not"},
        {{"--stdio", "--socket", "3"}, Kind::None, -1, "", 0, "--stdio and --socket exclude each other"},
        {{"--connect", "23", "--stdio"}, Kind::None, -1, "", 0, "--connect and --stdio exclude each other"},
    };
    for (const auto& c : cases) {
        std::string joined;
        for (const std::string& a : c.args) joined += a + " ";
        SCOPED_TRACE(joined);
        const ProgramOptions o = parseArguments(c.args);
        EXPECT_EQ(o.error.substr(0, c.error.size()), c.error);
        EXPECT_EQ(o.error.empty(), c.error.empty());
        if (c.error.empty()) {
            EXPECT_EQ(o.line.kind, c.kind);
            EXPECT_EQ(o.line.fd, c.fd);
            EXPECT_EQ(o.line.host, c.host);
            EXPECT_EQ(o.line.tcpPort, c.port);
        }
    }
    const ProgramOptions words = parseArguments({"local", "--connect", "23", "MCARD02.CNF"});
    EXPECT_EQ(words.commandLine, "local MCARD02.CNF") << "a line option and its value are not command-line words";
}

TEST(Arguments, WatchTakesANodeOrAPathOrNothing) {
    const struct {
        std::vector<std::string> args;
        std::string target;
        bool error;
    } cases[] = {
        {{"--watch"}, "", false},
        {{"--watch", "3"}, "3", false},
        {{"--watch=/bbs/door/node3.watch"}, "/bbs/door/node3.watch", false},
        {{"--watch", "3", "LOCAL"}, "", true},
        {{"--watch", "--stdio"}, "", true},
        {{"--utf8", "--watch", "1"}, "", true},
    };
    for (const auto& c : cases) {
        const ProgramOptions o = parseArguments(c.args);
        EXPECT_EQ(!o.error.empty(), c.error) << c.args.size() << " " << o.error;
        if (!c.error) {
            EXPECT_TRUE(o.watch);
            EXPECT_EQ(o.watchTarget, c.target);
        }
    }
}

TEST(Arguments, HelpInTheWaysPeopleAskForIt) {
    const struct {
        std::vector<std::string> args;
        bool help;
        const char* commandLine;
    } cases[] = {
        {{"--help"}, true, ""},
        {{"-h"}, true, ""},
        {{"LOCAL", "-?"}, true, "LOCAL"},
        {{"LOCAL", "MCARD02.CNF"}, false, "LOCAL MCARD02.CNF"},
        {{"--halp"}, false, ""},  // an unknown option is an error, not help
    };
    for (const auto& c : cases) {
        const ProgramOptions o = parseArguments(c.args);
        EXPECT_EQ(o.help, c.help) << c.args.back();
        EXPECT_EQ(o.commandLine, c.commandLine) << c.args.back();
    }
}

TEST(Arguments, ASingleDashWordIsAnOptionNotACommandLineWord) {
    const struct {
        std::vector<std::string> args;
        const char* error;
    } cases[] = {
        {{"-x"}, "unknown option -x"},
        {{"LOCAL", "-local"}, "unknown option -local"},
        {{"MCARD2.CNF", "-"}, ""},  // a lone dash is a word like any other
        {{"--check", "MCARD2.CNF"}, ""},
        {{"--check", "--stdio"}, "--check takes nothing but"},
        {{"--check", "--watch"}, "--check takes nothing but"},
    };
    for (const auto& c : cases) {
        const ProgramOptions o = parseArguments(c.args);
        EXPECT_EQ(o.error.substr(0, std::string(c.error).size()), c.error) << c.args.back();
        EXPECT_EQ(o.error.empty(), std::string(c.error).empty()) << c.args.back();
    }
    EXPECT_TRUE(parseArguments({"--check", "MCARD2.CNF"}).check);
    EXPECT_EQ(parseArguments({"--check", "MCARD2.CNF"}).commandLine, "MCARD2.CNF");
}
