// STARTDOOR: the door set-up after the configuration: the drop file (or the local log-in), the
// random seed, the caller's line and the status lines.
#include <cstdio>

#include "doorkit/initdoor.h"
#include "driver/console.h"
#include "driver/keyboard_video.h"
#include "driver/serial.h"
#include "host/machine.h"

namespace {
bool asksForLocal(std::string_view commandLine) {
    std::string line(commandLine);
    for (char& c : line)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    return line.find("LOCAL") != std::string::npos;
}

int16_t readDropFile() {
    switch (config.dropType) {
    case droptype::dorinfo: return READDORINFO();
    case droptype::sfdoors: return READSFDOORS();
    case droptype::callinfo: return READCALLINFO();
    case droptype::door32: return READDOOR32();
    default: return READDOORSYS();
    }
}

[[noreturn]] void unreadableDropFile() {
    const std::string name = config.dropType == droptype::doorSys ? "DOOR.SYS" : config.dropFileName;
    std::string where;
    if (config.dropPath.find('/') != std::string::npos) {
        // A Linux directory names another place once upper-cased: show it as written.
        where = config.dropPath + "/" + name;
    } else {
        for (char c : config.dropPath) where += (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c;
        where += "\\" + name;
    }
    CONWRITE(kit.crlf + kit.crlf + "ERROR - Could Not Read " + where + kit.crlf);
    CONWRITE(kit.crlf + kit.crlf + "Check your configuration file." + kit.crlf);
    CONWRITE(kit.crlf + "To play locally type:   <doorname.exe>  LOCAL" + kit.crlf);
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

int16_t openForInterface() {
    if (port.handover == PortState::kNoHandover) {
        if (config.interfaceType == 1) return 1;  // DIGIBOARD: the driver has no board opening yet
        if (config.interfaceType == 2) {
            // INT14/EBIOS on Linux: the channel is a line something outside the door holds
            // open (0: standard input and output).
            port.handover = config.channel <= 0 ? PortState::kHandoverStdio : PortState::kHandoverTty;
            port.handoverFd = config.channel;
        }
    }
    // A line handed over by the BBS is opened whatever the COM number says.
    int16_t result = COMOPEN(static_cast<int16_t>(caller.comPort - 1), caller.portRate, config.comIrq,
                             config.comBase);
    if (result == 0) {
        result = COMFORMAT(0, 8);
        if (result != 0) COMCLOSE();
    }
    return result;
}

void openCallerLine() {
    if (caller.comPort < 3) {
        config.comIrq = 0;
        config.comBase = 0;
    }
    if (openForInterface() == 0) return;
    kit.localMode = 1;
    CONWRITE(kit.crlf + kit.crlf + "Could Not Initialize Communications Port" + kit.crlf);
    throw DoorExit{};
}
}  // namespace

void STARTDOOR(std::string_view commandLine, LocalLogin localLogin) {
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

    // A line the BBS handed over on the command line carries the caller, whatever the drop
    // file's port says; the drop file still describes him.
    const bool handedOver = port.handover != PortState::kNoHandover;
    if (asksForLocal(commandLine)) {
        localLogin();
    } else {
        if (readDropFile() == 1) unreadableDropFile();
        if (handedOver) {
            kit.localMode = 0;
        } else if (config.dropType != droptype::door32 && caller.comPort == 0) {
            // DOOR32.SYS says local with its comm type and names the caller itself.
            localLogin();
        }
    }

    SEEDRAND(seedText(host::machine.clock->now()));

    if (kit.localMode == 0) openCallerLine();

    STATUS(0);
    BREAKOFF();
    CLEARSCR();
}
