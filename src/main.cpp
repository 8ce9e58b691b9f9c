// Hands the arguments over, builds the stand-ins for the PC and runs the door.
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "doorkit/kit.h"
#include "driver/console.h"
#include "driver/serial.h"
#include "game/arguments.h"
#include "game/mosscard.h"
#include "game/node_check.h"
#include "host/curses_console.h"
#include "host/door_files.h"
#include "host/machine.h"
#include "host/watch_client.h"
#include "host/watch_server.h"

int main(int argc, char** argv) {
    const ProgramOptions options = parseArguments(std::vector<std::string>(argv + 1, argv + argc));
    if (!options.error.empty()) {
        std::fprintf(stderr, "mosscard: %s\n%s", options.error.c_str(), kUsage);
        return 2;
    }
    if (options.help) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    if (options.version) {
        std::fputs(kVersionText, stdout);
        return 0;
    }
    if (options.check) {
        std::string report;
        const int code = checkNode(options.commandLine, report);
        std::fputs(report.c_str(), stdout);
        return code;
    }
    if (options.watch)
        return options.watchTarget.empty() ? host::listWatchNodes() : host::attachWatch(options.watchTarget);

    // In the door's directory as the door starts; a sysop's shell may wander elsewhere.
    host::FileErrorLog errorLog(host::absolutePath(host::kErrorLogName));
    if (options.line.kind == LineGiven::Kind::Stdio) {
        errorLog.noteCallerFd(STDIN_FILENO);
        errorLog.noteCallerFd(STDOUT_FILENO);
    } else if (options.line.kind == LineGiven::Kind::Socket) {
        errorLog.noteCallerFd(options.line.fd);
    }
    host::machine.errorLog = &errorLog;
    host::SystemShell shell;
    host::HeadlessConsole headless;
    host::WatchServer watch;
    std::unique_ptr<host::SysopConsole> terminal;
    // With the caller on standard input/output the terminal is his, not the sysop's.
    if (options.line.kind != LineGiven::Kind::Stdio) terminal = host::openCursesConsole();
    host::machine.shell = &shell;
    host::machine.console = terminal ? terminal.get() : &headless;
    host::machine.watch = &watch;
    resetAllRecords();
    host::installSignalHandlers();

    // A caller's terminal is asked what it is unless the sysop said UTF-8: a code page 437 one
    // is still asked its answer-back, which the club suit (ENQ) would otherwise draw as keys.
    using Charset = ProgramOptions::Charset;
    port.utf8 = options.charset == Charset::utf8;
    port.askTerminal = options.charset != Charset::utf8;
    port.charsetFromTerminal = options.charset == Charset::automatic;
    const int code = RunDoor(options);
    watch.close();
    // The last screen stays on the sysop's terminal; why the door ended follows it.
    shutDownSysopConsole();
    errorLog.repeatOnStderr();
    host::machine.errorLog = nullptr;
    return code;
}
