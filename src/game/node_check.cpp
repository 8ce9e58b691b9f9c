/*
 * Checks whether this node could take a caller by running the door's own start-up steps against
 * replacement services, writing nothing and opening no device. checkNode installs DryMachine,
 * resets every record and runs the steps in order through Report::attempt: configuration name,
 * configuration, drop file, caller's line, then the files. Each later step needs the earlier ones;
 * the drop file is read only with a configuration, and the line is checked only when LOCAL is
 * given or a drop file was read. Readings go straight into the report, while problems are held and
 * listed after it. Files and devices are only examined with stat and access tests for the
 * effective user.
 */
#include "game/node_check.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "doorkit/failure.h"
#include "doorkit/initdoor.h"
#include "doorkit/kit.h"
#include "driver/line_choice.h"
#include "game/mosscard.h"
#include "host/ascii_text.h"
#include "host/door_files.h"
#include "host/error_log.h"
#include "host/machine.h"
#include "present/login.h"
#include "present/screen_library.h"

namespace {

// The time as the system keeps it, but a pause (a refusal's five seconds) passes at once and
// nothing is waited for.
struct DryClock final : host::Clock {
    // Milliseconds of pauses passed over so far; steadyMs adds them, so a 5000 ms pause makes the
    // steady clock read 5000 ms later at once, and timeouts measured by it still expire.
    int64_t skipped = 0;
    host::LocalTime now() override { return host::systemClock().now(); }
    int64_t steadyMs() override { return host::systemClock().steadyMs() + skipped; }
    // Reports no descriptor ready, as if the wait timed out; a wait of 0 ms or less adds nothing
    // to skipped.
    unsigned waitFds(std::span<const int>, int ms) override {
        if (ms > 0) skipped += ms;
        return 0;
    }
    int pollLine(std::span<pollfd> set, int ms) override {
        // Clears every revents so the caller sees no event on any descriptor, only a timeout.
        for (pollfd& p : set) p.revents = 0;
        if (ms > 0) skipped += ms;
        return 0;
    }
};

// What the door would have written to error.log, kept to be reported instead.
struct CollectedLog final : host::ErrorLog {
    std::vector<std::string> lines;
    void append(std::string_view line) override { lines.emplace_back(line); }
};

// The door's services for the length of the check: what would be logged is collected, nothing
// is shown on a terminal, no watch socket is made.
struct DryMachine {
    DryClock clock;
    CollectedLog log;
    host::HeadlessConsole console;
    // Member initializers run before the constructor body, so these copies hold the services that
    // were installed before the check, not the replacements.
    host::Clock* savedClock = host::machine.clock;
    host::ErrorLog* savedLog = host::machine.errorLog;
    host::SysopConsole* savedConsole = host::machine.console;
    host::WatchServer* savedWatch = host::machine.watch;
    DryMachine() {
        host::machine.clock = &clock;
        host::machine.errorLog = &log;
        host::machine.console = &console;
        host::machine.watch = nullptr;
    }
    // Puts back the saved services, also when an exception leaves checkNode, so the process's
    // machine is as it was found.
    ~DryMachine() {
        host::machine.clock = savedClock;
        host::machine.errorLog = savedLog;
        host::machine.console = savedConsole;
        host::machine.watch = savedWatch;
    }
};

// Collects one check's output: readings go to `out` as they are made, and problems are held until
// checkNode lists them at the end.
struct Report {
    std::string& out;
    CollectedLog& log;
    std::vector<std::string> problems;

    void say(const std::string& line) {
        out += line;
        out += '\n';
    }
    void item(const std::string& label, const std::string& reading) {
        std::string line = "  " + label;
        // Pads the label, with its two-space indent, to 26 columns so readings line up; a longer
        // label is not cut, and its reading follows it directly.
        if (line.size() < 26) line.resize(26, ' ');
        say(line + reading);
    }
    void problem(const std::string& what) { problems.push_back(what); }
    // The messages the door would have logged, as problems (without the date and node).
    void takeLogged() {
        for (const std::string& line : log.lines) {
            // Drops everything up to the first ": " that follows " node "; a line lacking either
            // is kept whole.
            const size_t node = line.find(" node ");
            const size_t colon = node == std::string::npos ? std::string::npos : line.find(": ", node);
            problem(colon == std::string::npos ? line : line.substr(colon + 2));
        }
        log.lines.clear();
    }
    // Runs a step of the door's own start-up; false when it would have ended the door.
    template <typename Step>
    bool attempt(Step step) {
        // A DoorExit is the door ending itself, so it adds no problem of its own: its reason is
        // whatever it logged, collected below. Any other exception becomes "Error # n", with its
        // detail when there is one. The collected log is taken after every step, including
        // successful ones.
        bool ok = true;
        try {
            step();
        } catch (const DoorExit&) {
            ok = false;
        } catch (...) {
            ok = false;
            const std::string detail = failureDetailOfCurrentException();
            problem("Error # " + std::to_string(failureFromCurrentException()) + (detail.empty() ? "" : ": " + detail));
        }
        takeLogged();
        return ok;
    }
};

// An unknown uid still gives a line, shown as "uid N (uid N)".
std::string userName(uid_t uid) {
    const passwd* pw = getpwuid(uid);
    return (pw ? std::string(pw->pw_name) : "uid " + std::to_string(uid)) + " (uid " + std::to_string(uid) + ")";
}

// Upper-case hex without a prefix, such as 3E8 for 1000; 16 bytes hold any 32-bit value.
std::string hex(unsigned value) {
    char s[16];
    std::snprintf(s, sizeof s, "%X", value);
    return s;
}

// "dir/file" gives "dir", "/file" gives "/", and a bare "file" gives ".".
std::string directoryOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// "" when the file is a regular file this user may read; else why not. Looked at, never opened:
// a device in a file's place is not touched.
std::string readProblem(std::string_view dosName) {
    // The resolved path is the one tested; the absolute path is the one shown. AT_EACCESS tests
    // with the effective user and group, which the door itself opens with.
    const std::string path = host::resolvePath(dosName), shown = host::absolutePath(dosName);
    struct stat st{};
    if (stat(path.c_str(), &st) != 0) return shown + ": " + std::strerror(errno);
    if (!S_ISREG(st.st_mode)) return shown + ": not a regular file";
    if (faccessat(AT_FDCWD, path.c_str(), R_OK, AT_EACCESS) != 0) return shown + ": " + std::strerror(errno);
    return "";
}

// Whether the door can write the file as it does: a file it keeps (written in place, created when
// missing), or one it makes anew each time (removed and created). "" and how, or why not.
std::string writeProblem(std::string_view dosName, bool madeAnew, std::string& how) {
    const std::string path = host::resolvePath(dosName), shown = host::absolutePath(dosName);
    struct stat st{};
    const bool exists = stat(path.c_str(), &st) == 0;
    // A missing file is not a problem here; any other stat failure is, such as a directory that
    // cannot be searched.
    if (!exists && errno != ENOENT) return shown + ": " + std::strerror(errno);
    if (exists && !S_ISREG(st.st_mode)) return shown + ": not a regular file";
    // A kept file is written in place, so the file itself needs read and write permission.
    if (exists && !madeAnew) {
        if (faccessat(AT_FDCWD, path.c_str(), R_OK | W_OK, AT_EACCESS) != 0)
            return shown + ": " + std::strerror(errno);
        how = shown + ": can be written";
        return "";
    }
    // Removing or creating a file changes its directory, so the directory needs write and search
    // permission instead.
    const std::string dir = directoryOf(shown);
    if (faccessat(AT_FDCWD, dir.c_str(), W_OK | X_OK, AT_EACCESS) != 0)
        return shown + " cannot be " + (exists ? "made anew" : "created") + ": " + dir + ": " + std::strerror(errno);
    how = shown + (exists ? ": made anew when used" : ": will be created");
    return "";
}

const char* interfaceName(int16_t type) {
    switch (type) {
    case lineinterface::digiBoard: return "DIGIBOARD";
    case lineinterface::int14: return "INT14/EBIOS";
    default: return "STANDARD";
    }
}

const char* formatName(int16_t type) {
    switch (type) {
    case droptype::dorinfo: return "DORINFO";
    case droptype::sfdoors: return "SFDOORS.DAT";
    case droptype::callinfo: return "CALLINFO.BBS";
    case droptype::door32: return "DOOR32.SYS";
    default: return "DOOR.SYS";
    }
}

void reportConfiguration(Report& r, const std::string& name) {
    r.say("Configuration " + host::absolutePath(name) + ":");
    // An empty drop path means the current directory. The absolute form of "." may end in "/.",
    // which is cut off so the path reads plainly.
    std::string dropDir = host::absolutePath(config.dropPath.empty() ? "." : config.dropPath);
    if (dropDir.ends_with("/.")) dropDir.resize(dropDir.size() - 2);
    r.item("line 1  drop files", dropDir + (config.dropPath != dropDir ? " (written " + config.dropPath + ")" : ""));
    r.item("line 2  BBS", config.bbsName);
    r.item("line 3  COM3/4 IRQ", std::to_string(config.comIrq) + (config.comIrq == 0 ? " (the standard)" : ""));
    r.item("line 4  COM3/4 address", hex(config.comBase) + (config.comBase == 0 ? " (the standard)" : ""));
    r.item("line 5  interface", interfaceName(config.interfaceType));
    r.item("line 6  Digi memory", hex(config.digiMemory));
    r.item("line 7  Digi I/O port", hex(config.digiPort));
    r.item("line 8  channel", std::to_string(config.channel));
    r.item("line 9  sysop", caller.sysopName);
    r.item("line 10 drop file", config.dropFileName + " (read as " + formatName(config.dropType) + ")");
    r.item("line 11 locked rate",
           config.lockedRate > 0 ? std::to_string(config.lockedRate) + " bps" : "0 (the drop file's rate)");
    r.item("line 12", "not used");
    r.item("line 13 minutes", std::to_string(config.maxMinutes) + " at most a call");
    r.item("line 14 visits", std::to_string(config.maxPlays) + " a day");
    // The drop-file directory is checked after the readings are listed, and only as a directory,
    // whatever its contents.
    struct stat st{};
    if (stat(dropDir.c_str(), &st) != 0)
        r.problem("the drop-file directory " + dropDir + ": " + std::strerror(errno));
    else if (!S_ISDIR(st.st_mode))
        r.problem("the drop-file directory " + dropDir + ": not a directory");
}

// Reads the drop file as a call would, when there is one: true when it was read.
bool checkDropFile(Report& r) {
    // A missing drop file is normal between calls, so it only gives a reading; false then keeps
    // checkNode from checking the line.
    const std::string dos = dropFileDosName(), shown = host::absolutePath(dos);
    struct stat st{};
    if (stat(host::resolvePath(dos).c_str(), &st) != 0 && errno == ENOENT) {
        r.say("Drop file " + shown + ": none now; the BBS writes it before each call");
        return false;
    }
    if (const std::string why = readProblem(dos); !why.empty()) {
        r.problem("the drop file " + why);
        return false;
    }
    // Success needs both a completed step and no new problem: readDropFile returning 1 adds a
    // problem without throwing.
    const size_t before = r.problems.size();
    const bool read = r.attempt([&] {
        if (readDropFile() == 1) r.problem("the drop file " + whyUnreadable(dos));
    });
    if (!read || r.problems.size() != before) return false;
    r.say("Drop file " + shown + ":");
    if (host::trimBlanks(caller.userName).empty())
        r.problem("the drop file " + shown + " gives the caller no name: the door sends him back to the BBS");
    else
        r.item("caller", caller.userName);
    r.item("node", std::to_string(caller.nodeNumber));
    r.item("rate", std::to_string(caller.portRate) + " bps (connected at " + std::to_string(caller.connectRate) + ")");
    return true;
}

// "" when the device can be opened by this user; looked at only.
std::string deviceProblem(const std::string& device) {
    struct stat st{};
    if (stat(device.c_str(), &st) != 0) return device + ": " + std::strerror(errno);
    if (!S_ISCHR(st.st_mode)) return device + ": not a terminal device";
    if (faccessat(AT_FDCWD, device.c_str(), R_OK | W_OK, AT_EACCESS) != 0)
        return device + ": " + std::strerror(errno) + " (the BBS's user needs the device's group, dialout as a rule)";
    return "";
}

void checkLine(Report& r, bool local) {
    // Only decides which line a call would use, with nothing given on the command line; a device
    // is never opened here, and deviceProblem only looks at it.
    const LineChoice c = chooseCallerLine(local, LineGiven{});
    std::string text;
    switch (c.kind) {
    case LineChoice::Kind::None: text = "none: the game is played at this keyboard"; break;
    case LineChoice::Kind::Com:
        text = "COM" + std::to_string(c.comIndex + 1) + ", the device " + c.device + ", at " + std::to_string(c.rate) + " bps";
        break;
    case LineChoice::Kind::Digi:
        text = "DigiBoard channel " + std::to_string(c.channel) + ", the device " + c.device + ", at " +
               std::to_string(c.rate) + " bps";
        break;
    case LineChoice::Kind::Ebios:
        text = c.channel == 0 ? std::string("standard input and output, as the BBS hands them over (INT14/EBIOS channel 0)")
                              : "descriptor " + std::to_string(c.channel) + ", held open by the BBS (INT14/EBIOS)";
        break;
    case LineChoice::Kind::Stdio: text = "standard input and output (" + c.origin + ")"; break;
    case LineChoice::Kind::Descriptor:
        text = "descriptor " + std::to_string(c.fd) + ", handed over by the BBS (" + c.origin + ")";
        break;
    case LineChoice::Kind::Connect:
        text = "a TCP connection to " + (c.host.empty() ? std::string("this machine") : c.host) + ", port " +
               std::to_string(c.tcpPort);
        break;
    case LineChoice::Kind::Refused: text = "none can be opened"; break;
    }
    r.say("The caller's line: " + text);
    // Only the COM and DigiBoard choices name a device file whose permissions can be tested.
    if (c.kind == LineChoice::Kind::Refused) r.problem("the caller's line: " + c.why);
    if (c.kind == LineChoice::Kind::Com || c.kind == LineChoice::Kind::Digi)
        if (const std::string why = deviceProblem(c.device); !why.empty()) r.problem("the caller's line " + why);
}

void checkLibrary(Report& r) {
    // -1 when the screen data cannot be examined; the check for entries running past its end is
    // then skipped.
    off_t dataSize = -1;
    struct stat st{};
    if (stat(host::resolvePath(kScreenData).c_str(), &st) == 0) dataSize = st.st_size;
    DoorLines lines;
    // An index that cannot be loaded ends the library check with its problem and gives no reading.
    if (!r.attempt([&] {
            if (!loadDoorLines(kScreenIndex, lines)) r.problem(whyUnreadable(kScreenIndex));
        }))
        return;
    ScreenIndex index = screenIndexOf(lines.data);
    const std::string shown = host::absolutePath(kScreenIndex);
    bool title = false;
    try {
        // index.next throws DoorFailure on a malformed entry; entriesRead counts the good ones, so
        // entriesRead + 1 is the number of the bad entry.
        while (!index.atEnd()) {
            const ScreenEntry e = index.next();
            title = title || screenKey(e.name) == "MOSSCARD.SCR";
            const std::string entry = shown + ": the entry for \"" + e.name + "\"";
            // Starts are 1-based: an entry with start 1 and length 100 needs at least 100 bytes of
            // data, since 1 - 1 + 100 = 100.
            if (e.start < 1 || e.length < 0 || e.length > kMaxScreenLength)
                r.problem(entry + " has a start or length no screen can have");
            else if (dataSize >= 0 && static_cast<off_t>(e.start) - 1 + e.length > dataSize)
                r.problem(entry + " runs past the end of graphic.dat");
        }
    } catch (const DoorFailure&) {
        r.problem(shown + ": entry " + std::to_string(index.entriesRead + 1) +
                  " is cut short or holds a number too large for it");
    }
    r.item(kScreenIndex, std::to_string(index.entriesRead) + " screens" + (title ? ", the title among them" : ""));
    // The title screen may come from the index or from a separate file; only the absence of both
    // is a problem.
    if (!title && !readProblem("MOSSCARD.SCR").empty())
        r.problem("no title screen: graphic.ndx names no MOSSCARD.SCR and there is no file of that name");
}

// `screen`: the node's screen file, when the call's port is known.
void checkFiles(Report& r, const std::string& screen) {
    // player.dat, activity.log and error.log are kept and written in place, while the screen file
    // is made anew at each use, so their write tests differ.
    r.say("The door's files in " + host::currentDirectory() + ":");
    for (const char* name : {"player.dat", "activity.log", "error.log"}) {
        std::string how;
        if (const std::string why = writeProblem(name, false, how); !why.empty()) r.problem(why);
        else r.item(name, how);
    }
    std::string how;
    if (const std::string why = writeProblem(screen, true, how); !why.empty()) r.problem(why);
    else r.item(screen, how);

    // The files the door tests for at start-up, and quits without.
    for (const char* name : kStartUpFiles) {
        // The index is given the full library check; any other start-up file only has to be
        // readable.
        if (const std::string why = readProblem(name); !why.empty())
            r.problem(why + " (the door ends at start-up with \"Can't Find " + host::asciiUpper(name) + "\")");
        else if (std::string_view(name) == kScreenIndex)
            checkLibrary(r);
        else
            r.item(name, "can be read");
    }
    // Missing page.ctl does not stop the door, but it is still listed, because paging is then off
    // in every hour.
    if (const std::string why = readProblem("page.ctl"); !why.empty()) {
        r.problem(why + " (no paging)");
        return;
    }
    DoorLines lines;
    if (!r.attempt([&] { loadDoorLines("page.ctl", lines); })) return;
    int count = 0;
    // Counts at most 24 lines, one per hour; any further lines are ignored. With 20 lines the
    // report reads "has 20 of 24 lines".
    while (!lines.atEnd() && count < 24) {
        lines.next();
        ++count;
    }
    if (count < 24)
        r.problem(host::absolutePath("page.ctl") + " has " + std::to_string(count) +
                  " of 24 lines: no paging in the hours it lacks");
    else
        r.item("page.ctl", "24 hours");
}

}  // namespace

int checkNode(std::string_view commandLine, std::string& out) {
    // DryMachine comes first, so the reset and every step after it run against the replacement
    // services until checkNode returns.
    DryMachine dry;
    resetAllRecords();
    Report r{out, dry.log, {}};
    r.say("Checking the node in " + host::currentDirectory() + " as " + userName(geteuid()) + ".");

    std::string name = kConfigBaseName;
    // The name starts as the base name so CNFNAME can form the node's configuration name from the
    // command line; a failure there becomes a problem, and the .CNF test below still runs.
    r.attempt([&] { CNFNAME(name, commandLine); });
    bool configured = false;
    if (!name.ends_with(".CNF"))
        r.problem("\"" + name + "\" is no configuration's name: it must end in .CNF");
    else if (const std::string why = readProblem(name); !why.empty())
        r.problem("the configuration " + why);
    else
        configured = r.attempt([&] { READCONFIG(name); });
    // The configuration's readings are only meaningful once READCONFIG has completed.
    if (configured) reportConfiguration(r, name);

    // A local session reads no drop file, so its line is chosen at once; otherwise the line
    // depends on the drop file just read.
    const bool local = asksForLocal(commandLine);
    bool dropRead = false;
    if (configured && local) r.say("Drop file: none is read, LOCAL is on the command line");
    else if (configured) dropRead = checkDropFile(r);
    if (configured && (local || dropRead)) checkLine(r, local);
    else if (configured) r.say("The caller's line: named by the drop file at each call");
    // Without a drop file the call's port, and so its screen file's name, is not known yet.
    checkFiles(r, local || dropRead ? screenFileName() : "screen.NNN");

    // Ready only with no problem at all. Otherwise the readings are followed by "not ready:" and
    // each problem in the order found.
    if (r.problems.empty()) {
        r.say("ready");
        return 0;
    }
    r.say("not ready:");
    for (const std::string& p : r.problems) r.say("  " + p);
    return 1;
}
