// The drop file readers: DOOR.SYS, DORINFO, SFDOORS.DAT, CALLINFO.BBS and DOOR32.SYS into the
// caller record, line by line.
#include "doorkit/initdoor.h"
#include "driver/console.h"
#include "host/ascii_text.h"

namespace {
// One drop file being read: its lines and the name its messages use.
struct DropReader {
    DoorLines lines;
    std::string label;

    std::string text() { return lines.next(); }
    void skip(int count) {
        for (int i = 0; i < count; ++i) lines.next();
    }
    int16_t number16() {
        const std::string line = lines.next();
        int16_t value = 0;
        if (!fitInt16(leadingNumber(line), value)) refuseNumber(lines, label);
        return value;
    }
    int32_t number32() { return number32Of(lines.next()); }
    int32_t number32Of(std::string_view line) {
        int32_t value = 0;
        if (!fitInt32(leadingNumber(line), value)) refuseNumber(lines, label);
        return value;
    }
};

// Opens the file the way every reader does: false when it cannot be opened.
bool openDrop(const std::string& dosName, std::string label, DropReader& r) {
    if (ACCESS(dosName) != 0 || !loadDoorLines(dosName, r.lines)) return false;
    r.label = std::move(label);
    return true;
}

std::string namedDropFile() { return config.dropPath + "\\" + config.dropFileName; }

// "COM1:" and the like: the port is the value of the 4th character.
int16_t portOf(std::string_view line) {
    return line.size() >= 4 ? static_cast<int16_t>(leadingNumber(line.substr(3, 1))) : 0;
}
int16_t portAfterSpaces(std::string_view line) {
    const size_t first = line.find_first_not_of(' ');
    return first == std::string_view::npos ? 0 : portOf(line.substr(first));
}

// What DORINFO, SFDOORS.DAT, CALLINFO.BBS (and DOOR32.SYS) share after their lines.
void commonAfterReading() {
    if (config.lockedRate > 0) {
        caller.connectRate = config.lockedRate;
        caller.portRate = config.lockedRate;
    }
    caller.businessPhone = kPlaceholderPhone;
    caller.timesOn = 0;
    caller.pageLength = 22;
}

constexpr const char* kNoPhone = "000-000-0000";
constexpr const char* kNoPass = "marigold";

[[noreturn]] void badCommType(const DropReader& r) {
    refuseFile(r.lines, "Line 1 of " + r.label + " is Invalid. Need Comm Type 0, 1 or 2.", 5);
}
}  // namespace

int16_t READDOORSYS() {
    DropReader r;
    if (!openDrop(config.dropPath + "\\DOOR.SYS", "DOOR.SYS", r)) return 1;
    caller.comPort = portOf(r.text());
    caller.connectRate = r.number32();
    r.skip(1);
    caller.nodeNumber = r.number16();
    const std::string dte = r.text();
    if (!dte.empty() && dte[0] == 'N') {
        caller.portRate = caller.connectRate;
    } else if (!dte.empty() && dte[0] == 'Y') {
        caller.portRate = 19200;
    } else {
        caller.portRate = r.number32Of(dte);
    }
    r.skip(2);
    const std::string bell = r.text();
    caller.pageBell = !bell.empty() && bell[0] == 'Y' ? 1 : 0;
    r.skip(1);
    caller.userName = r.text();
    caller.city = r.text();
    caller.homePhone = r.text();
    caller.businessPhone = r.text();
    caller.userPass = CLEANFIELD(r.text());
    caller.securityLevel = r.number16();
    caller.timesOn = r.number32();
    caller.lastCallDate = r.text();
    r.skip(1);
    caller.minutesAllowed = r.number16();
    caller.ansiMode = r.text() == "GR" ? 1 : 0;
    caller.pageLength = r.number16();
    caller.expertMode = r.text() == "Y" ? 1 : 0;
    r.skip(2);
    caller.subscriptionDate = r.text();
    r.skip(2);
    caller.uploads = r.number32();
    caller.downloads = r.number32();
    r.skip(5);
    caller.sysopName = r.text();
    // Lines 36 to 52 are optional; only the record-locking answer of line 40 is used.
    for (int n = 36; n <= 52 && !r.lines.atEnd(); ++n) {
        const std::string line = r.text();
        if (n == 40 && !line.empty() && line[0] == 'N') caller.nodeNumber = 0;
    }
    kit.localMode = caller.comPort == 0 ? 1 : 0;
    return 0;
}

int16_t READDORINFO() {
    DropReader r;
    if (!openDrop(namedDropFile(), config.dropFileName, r)) return 1;
    r.skip(3);
    caller.comPort = portAfterSpaces(r.text());
    const std::string rate = r.text();
    caller.connectRate = r.number32Of(std::string_view(rate).substr(0, host::asciiUpper(rate).find("BAUD")));
    caller.portRate = caller.connectRate;
    r.skip(1);
    const std::string first = r.text();
    const std::string last = r.text();
    caller.userName = host::asciiUpper(host::trimBlanks(first + " " + last));
    caller.city = r.text();
    caller.ansiMode = r.number16() > 0 ? 1 : 0;
    r.skip(1);
    caller.minutesAllowed = r.number16();
    commonAfterReading();
    caller.homePhone = kNoPhone;
    caller.userPass = kNoPass;
    kit.localMode = caller.comPort == 0 ? 1 : 0;
    return 0;
}

int16_t READSFDOORS() {
    DropReader r;
    if (!openDrop(namedDropFile(), config.dropFileName, r)) return 1;
    r.skip(1);
    caller.userName = host::asciiUpper(host::trimBlanks(r.text()));
    caller.userPass = r.text();
    r.skip(1);
    caller.connectRate = r.number32();
    caller.portRate = caller.connectRate;
    kit.localMode = caller.connectRate == 0 ? 1 : 0;
    caller.comPort = r.number16();
    caller.minutesAllowed = r.number16();
    r.skip(2);
    caller.ansiMode = host::asciiUpper(r.text()).find("TRUE") != std::string::npos ? 1 : 0;
    r.skip(20);
    caller.homePhone = host::asciiUpper((r.text() + "0000000000000000").substr(0, 12));
    caller.city = r.text();
    commonAfterReading();
    return 0;
}

int16_t READCALLINFO() {
    DropReader r;
    if (!openDrop(namedDropFile(), config.dropFileName, r)) return 1;
    caller.userName = host::trimBlanks(r.text());
    const int16_t code = r.number16();
    kit.localMode = 0;
    switch (code) {
    case 1: caller.connectRate = 300; break;
    case 2: caller.connectRate = 1200; break;
    case 0: caller.connectRate = 2400; break;
    case 3: caller.connectRate = 9600; break;
    case 4: caller.connectRate = 19200; break;
    case 6: caller.connectRate = 38400; break;
    case 7: caller.connectRate = 57600; break;
    case 5:
        kit.localMode = 1;
        caller.connectRate = 0;
        break;
    default: break;  // no rate is known for the code
    }
    caller.portRate = caller.connectRate;
    caller.city = r.text();
    r.skip(1);
    caller.minutesAllowed = r.number16();
    caller.ansiMode = host::asciiUpper(host::trimBlanks(r.text())) == "COLOR" ? 1 : 0;
    r.skip(22);
    caller.comPort = portAfterSpaces(r.text());
    r.skip(2);
    commonAfterReading();
    caller.homePhone = kNoPhone;
    caller.userPass = kNoPass;
    return 0;
}

int16_t READDOOR32() {
    DropReader r;
    if (!openDrop(namedDropFile(), config.dropFileName, r)) return 1;
    const int16_t commType = r.number16();
    if (commType < 0 || commType > 2) badCommType(r);
    const int32_t handle = r.number32();
    caller.connectRate = r.number32();
    caller.portRate = caller.connectRate;
    r.skip(2);  // the BBS's name and the user's record number
    caller.userName = host::trimBlanks(r.text());
    r.skip(1);  // the alias
    caller.securityLevel = r.number16();
    caller.minutesAllowed = r.number16();
    caller.ansiMode = r.number16() >= 1 ? 1 : 0;
    caller.nodeNumber = r.number16();
    commonAfterReading();
    caller.homePhone = kNoPhone;

    if (commType == 0) {
        kit.localMode = 1;
        caller.comPort = 0;
        return 0;
    }
    kit.localMode = 0;
    // No COM number here; the node's number keeps each node's temporary screen file its own.
    caller.comPort = caller.nodeNumber > 0 ? caller.nodeNumber : 1;
    caller.commHandle = handle;  // the door set-up opens the line it names
    return 0;
}
