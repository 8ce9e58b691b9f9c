// READCONFIG: the node's 14-line configuration file.
#include <algorithm>

#include "doorkit/initdoor.h"
#include "driver/console.h"
#include "host/ascii_text.h"
#include "host/door_files.h"

namespace {
constexpr const char* kLabel = "Configuration File";

int16_t decimal16Of(const std::string& line, const DoorLines& lines) {
    int16_t value = 0;
    if (!fitInt16(leadingNumber(line), value)) refuseNumber(lines, kLabel);
    return value;
}

int16_t decimal16(DoorLines& lines) {
    const std::string line = lines.next();
    return decimal16Of(line, lines);
}

int32_t decimal32(DoorLines& lines) {
    const std::string line = lines.next();
    int32_t value = 0;
    if (!fitInt32(leadingNumber(line), value)) refuseNumber(lines, kLabel);
    return value;
}

uint16_t hex16(DoorLines& lines) {
    const std::string line = lines.next();
    uint16_t value = 0;
    if (!fitHex16(line, value)) refuseNumber(lines, kLabel);
    return value;
}

// The directory holds the drop file; the readers add the separator themselves, so one written
// with a trailing separator (D:\BBS\ or /srv/bbs/) would otherwise give a doubled one.
std::string dropDirectory(const std::string& line) {
    return std::string(host::trimTrailing(host::trimTrailing(line, " \t"), "\\/"));
}

[[noreturn]] void missingFile(std::string_view fileName) {
    // The sysop looks for the file on Linux, so the message names the real directory.
    std::string d = host::currentDirectory();
    while (!d.empty() && d.back() == '/') d.pop_back();
    CONWRITE(kit.crlf + kit.crlf + "ERROR - Could not find configuration file in " + d + "/" +
             std::string(fileName) + kit.crlf + kit.crlf);
    const std::string why = whyUnreadable(fileName);
    CONWRITELOCAL(why + kit.crlf);
    logFault("Could not find configuration file " + why);
    WAIT(5);
    throw DoorExit{};
}
}  // namespace

int16_t dropTypeOf(std::string_view dropFileName) {
    const std::string name = host::asciiUpper(dropFileName);
    if (name.find("DOOR32.SYS") != std::string::npos) return droptype::door32;
    int16_t type = droptype::doorSys;
    if (name.find("DOOR.SYS") != std::string::npos) type = droptype::doorSys;
    if (name.find("DORINFO") != std::string::npos) type = droptype::dorinfo;
    if (name.find("SFDOORS.DAT") != std::string::npos) type = droptype::sfdoors;
    if (name.find("CALLINFO.BBS") != std::string::npos) type = droptype::callinfo;
    return type;
}

void READCONFIG(std::string_view fileName) {
    config.interfaceType = lineinterface::standard;
    kit.localMode = 1;
    CONSETLOCAL(&kit.localMode);
    kit.crlf = "\r\n";

    DoorLines lines;
    if (ACCESS(fileName) != 0 || !loadDoorLines(fileName, lines)) missingFile(fileName);

    config.dropPath = dropDirectory(lines.next());
    config.bbsName = lines.next();

    config.comIrq = 0;
    config.comBase = 0;
    if (!lines.atEnd()) config.comIrq = decimal16(lines);
    if (!lines.atEnd()) config.comBase = hex16(lines);

    if (lines.atEnd()) refuseFile(lines, "Line 5 of Configuration File is Invalid. Need COM Interface.", 5);
    const std::string word = lines.next();
    const char first = word.empty() ? '\0' : host::asciiUpper(word.substr(0, 1))[0];
    if (first == 'D') {
        config.interfaceType = lineinterface::digiBoard;
    } else if (first == 'I') {
        config.interfaceType = lineinterface::int14;
    } else if (first == 'S') {
        config.interfaceType = lineinterface::standard;
    } else {
        refuseFile(lines,
                   "Line 5 of Configuration File is Invalid. Need Interface." + kit.crlf +
                       "Must Be : STANDARD, DIGIBOARD, or INT14/EBIOS",
                   5);
    }

    if (lines.atEnd()) refuseFile(lines, "Line 6 of Configuration File is Invalid. Need DigiBoard Memory Address.", 5);
    config.digiMemory = hex16(lines);
    if (lines.atEnd()) refuseFile(lines, "Line 7 of Configuration File is Invalid. Need DigiBoard I/O Port.", 5);
    config.digiPort = hex16(lines);
    constexpr const char* kNeedChannel = "Line 8 of Configuration File is Invalid. Need DigiBoard Channel #.";
    if (lines.atEnd()) refuseFile(lines, kNeedChannel, 5);
    const std::string channel = lines.next();
    // DIGIBOARD and INT14/EBIOS open the line this number names; a word would read as channel 0,
    // which for INT14/EBIOS is standard input and output.
    if (config.interfaceType != lineinterface::standard && !startsWithNumber(channel)) refuseFile(lines, kNeedChannel, 5);
    config.channel = decimal16Of(channel, lines);

    caller.sysopName = lines.next();
    config.dropFileName = host::trimTrailing(lines.next(), " \t");
    config.lockedRate = decimal32(lines);
    lines.next();  // line 12 is not used
    config.maxMinutes = decimal16(lines);
    config.maxPlays = decimal16(lines);

    config.dropType = dropTypeOf(config.dropFileName);
}
