// STARTDOOR: the door set-up after the configuration: the drop file (or the local log-in), the
// random seed, the caller's line and the status lines.
#include <cstdio>

#include "doorkit/initdoor.h"
#include "driver/console.h"
#include "driver/keyboard_video.h"
#include "driver/serial.h"
#include "host/ascii_text.h"
#include "host/door_files.h"
#include "host/failure_codes.h"
#include "host/line_tty.h"
#include "host/machine.h"
#include "host/watch_protocol.h"
#include "host/watch_server.h"

namespace {

int16_t readDropFileOfType() {
    switch (config.dropType) {
    case droptype::dorinfo: return READDORINFO();
    case droptype::sfdoors: return READSFDOORS();
    case droptype::callinfo: return READCALLINFO();
    case droptype::door32: return READDOOR32();
    default: return READDOORSYS();
    }
}

[[noreturn]] void unreadableDropFile() {
    // The file as the sysop finds it on Linux, and what the system said of it.
    const std::string where = whyUnreadable(dropFileDosName());
    logFault("Could Not Read " + where);
    CONWRITE(kit.crlf + kit.crlf + "ERROR - Could Not Read " + where + kit.crlf);
    CONWRITE(kit.crlf + kit.crlf + "Check your configuration file." + kit.crlf);
    CONWRITE(kit.crlf + "To play locally type:   mosscard LOCAL" + kit.crlf);
    throw DoorExit{};
}

// The seed: the date (mm-dd-yyyy), the time (hh:mm:ss) and the seconds since midnight as a
// single-precision number with its hundredths, printed with a leading blank.
std::string seedText(const host::LocalTime& t) {
    const float seconds = static_cast<float>(t.hour * 3600 + t.minute * 60 + t.second) +
                          static_cast<float>(t.hundredths) / 100.0f;
    char number[32];
    std::snprintf(number, sizeof number, "%.7g", static_cast<double>(seconds));
    std::string n = number;
    if (n.rfind("0.", 0) == 0) n.erase(0, 1);  // the original prints .25, not 0.25
    char text[64];
    std::snprintf(text, sizeof text, "%02d-%02d-%04d%02d:%02d:%02d %s", t.month % 100, t.day % 100,
                  t.year % 10000, t.hour % 100, t.minute % 100, t.second % 100, n.c_str());
    return text;
}

}  // namespace

int16_t readDropFile() {
    const int16_t result = readDropFileOfType();
    // A caller chooses his own name on the BBS; it is shown to him and, on the scoreboard, to
    // every other caller, and stored in the player file.
    caller.userName = withoutTerminalControls(caller.userName);
    return result;
}

std::string dropFileDosName() {
    return config.dropPath + "\\" + (config.dropType == droptype::doorSys ? "DOOR.SYS" : config.dropFileName);
}

bool asksForLocal(std::string_view commandLine) {
    return host::asciiUpper(commandLine).find("LOCAL") != std::string::npos;
}

LineChoice chooseCallerLine(bool localWord, const LineGiven& given) {
    if (caller.comPort < 3) {
        config.comIrq = 0;
        config.comBase = 0;
    }
    return chooseLine(lineRequest(localWord, given));
}

LineRequest lineRequest(bool localWord, const LineGiven& given) {
    LineRequest r;
    r.given = given;
    r.localWord = localWord;
    r.dropLocal = kit.localMode != 0;
    r.door32 = config.dropType == droptype::door32;
    r.commHandle = caller.commHandle;
    r.comPort = caller.comPort;
    r.portRate = caller.portRate;
    r.interfaceType = config.interfaceType;
    r.digiMemory = config.digiMemory;
    r.digiPort = config.digiPort;
    r.channel = config.channel;
    r.comIrq = config.comIrq;
    r.comBase = config.comBase;
    r.comDevice = host::comDevicePath(caller.comPort);
    r.digiPattern = host::digiDevicePattern();
    return r;
}

namespace {
void openCallerLine(const LineChoice& line) {
    kit.localMode = 0;
    if (COMOPENLINE(line) == 0) return;
    kit.localMode = 1;
    CONWRITE(kit.crlf + kit.crlf + "Could Not Initialize Communications Port" + kit.crlf);
    // Why, in the system's terms: the device or descriptor and what is wrong with it.
    if (!port.failure.empty()) CONWRITE(port.failure + kit.crlf);
    logFault("Could Not Initialize Communications Port" + (port.failure.empty() ? "" : ": " + port.failure));
    throw DoorExit{};
}
}  // namespace

void STARTDOOR(std::string_view commandLine, LocalLoginHook localLogin, const LineGiven& given) {
    // The month table and the fixed texts are constants of their modules.
    kit.crlf = "\r\n";
    kit.lineCount = 0;
    kit.warnState = 0;

    SCRCLEARALL();
    CONWRITE(colour::yellow);
    CURSHOW(1);

    kit.doorStart = steadySeconds();
    kit.lastActivity = kit.doorStart;
    const host::LocalTime now = host::machine.clock->now();
    char clock[8];
    std::snprintf(clock, sizeof clock, "%02d:%02d", now.hour % 100, now.minute % 100);
    kit.entryClock = clock;

    // A line given on the command line carries the caller, whatever the drop file's port says;
    // the drop file still describes him.
    const bool localWord = asksForLocal(commandLine);
    if (localWord) {
        localLogin();
    } else {
        if (readDropFile() == 1) unreadableDropFile();
        // DOOR32.SYS says local with its comm type and names the caller itself.
        if (given.kind == LineGiven::Kind::None && config.dropType != droptype::door32 && caller.comPort == 0)
            localLogin();
    }

    // Nodes started by one event (a BBS bringing all its lines up) read the same hundredth of a
    // second: the node number tells their deals apart. Node 1, and local play, seed as designed.
    std::string seed = seedText(host::machine.clock->now());
    if (caller.nodeNumber > 1) seed += " node " + std::to_string(caller.nodeNumber);
    SEEDRAND(seed);

    const LineChoice line = chooseCallerLine(localWord, given);
    if (line.kind != LineChoice::Kind::None) openCallerLine(line);

    ASKTERMINAL();

    // The sysop's window on this node, now that its number and its caller are known. A node
    // without one (its name held by a running door, an unwritable directory) plays on; the error
    // log says why.
    if (host::machine.watch) {
        const std::string name = host::watchSocketName(caller.nodeNumber);
        if (const int err = host::machine.watch->open(name, caller.nodeNumber, caller.userName))
            logFault("no sysop's window for this node: " + host::currentDirectory() + "/" + name + ": " + host::systemReason(err));
    }

    STATUS(0);
    BREAKOFF();
    CLEARSCR();
}
