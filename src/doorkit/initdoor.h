// INITDOOR: the node's configuration file, the drop files and the door set-up.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "doorkit/kit.h"
#include "driver/line_choice.h"

// Drop file formats, as configuration line 10 names them.
namespace droptype {
inline constexpr int16_t doorSys = 0, dorinfo = 1, sfdoors = 2, callinfo = 3, door32 = 4;
}

// The telephone number the door puts where a drop file gives none (and for local play).
inline constexpr const char* kPlaceholderPhone = "555-010-0199";

// Reads the configuration into `config` (and the sysop's name into `caller`). Ends the program
// with the file's own message when it cannot be used; the file is closed again on return.
void READCONFIG(std::string_view fileName);

// The drop file type a configured name selects (DOOR32.SYS is looked for first: its name does
// not contain DOOR.SYS).
int16_t dropTypeOf(std::string_view dropFileName);

// The drop file readers: 1 when the file cannot be opened, 0 after reading it into `caller`.
int16_t READDOORSYS();
int16_t READDORINFO();
int16_t READSFDOORS();
int16_t READCALLINFO();
int16_t READDOOR32();

// The drop file the configuration names, read by its format's reader into `caller` (its name
// made safe to show): 1 when it cannot be opened, else 0.
int16_t readDropFile();
// That file's DOS-style name (DOOR.SYS whatever line 10 adds to it).
std::string dropFileDosName();
// What the command line, the drop file and the configuration say of the caller's line.
LineRequest lineRequest(bool localWord, const LineGiven& given);
// The caller's line as the door's start-up chooses it, once the drop file is read: below COM3
// the driver's standard addresses (the configuration's are set to 0), then chooseLine.
LineChoice chooseCallerLine(bool localWord, const LineGiven& given);
// LOCAL anywhere on the command line, in any case: the game is played at this keyboard.
bool asksForLocal(std::string_view commandLine);

// The local log-in lives above the kit, so the main sequence hands it in.
using LocalLoginHook = void (*)();

// The door set-up: clock, drop file or local log-in, random seed, the caller's line (one the
// command line gives, if any), status lines. Returns with the call ready or ends the program
// with its message.
void STARTDOOR(std::string_view commandLine, LocalLoginHook localLogin, const LineGiven& given = {});

// ---- Reading the files (shared by the readers; tests and fuzzers use them too) ----

// A text file's lines as a DOS program reads them: CR LF, LF or CR end a line, and the first
// byte 0x1A ends the file.
struct DoorLines {
    std::string source;  // the file's name as given, for messages ("" for bytes from elsewhere)
    std::string data;
    size_t pos = 0;
    int lineNumber = 0;  // of the line read last

    bool atEnd() const { return pos >= data.size(); }
    // The next line; reading past the end is a run-time failure (62).
    std::string next();
};

DoorLines linesOf(std::string_view bytes);
// How much of a door text file is read: they are a few hundred bytes, and a larger one is cut
// here so that a wrong name (a log, a disk image) costs a moment, not all the memory.
inline constexpr size_t kMaxDoorFileBytes = 1 << 20;
// False when the file cannot be opened as a regular file (a directory, a pipe, a device, no
// permission); a read error after opening goes to the error trap.
bool loadDoorLines(std::string_view dosName, DoorLines& out);

// The number written at the start of a text, as the original's conversion reads it: leading
// blanks, a sign, digits, a decimal point, an exponent (E or D). 0 when there is none; an
// infinity when it is too large for any number.
double leadingNumber(std::string_view text);
// Whether a text starts with a number leadingNumber reads (rather than giving 0 for none).
bool startsWithNumber(std::string_view text);
// Rounded to the nearest integer, halves to even; false when it does not fit the field.
bool fitInt16(double value, int16_t& out);
bool fitInt32(double value, int32_t& out);
// Hexadecimal digits without prefix (leading blanks skipped), filling 16 bits bit for bit;
// false when the value needs more than 16 bits.
bool fitHex16(std::string_view text, uint16_t& out);

// The text with every byte a terminal acts on instead of showing (host::actsOnTerminal: ESC,
// the line and page controls, BEL, NUL, ENQ's answer-back, the character-set shifts, XON/XOFF,
// CAN, SUB, DEL and the C1 controls a VT terminal acts on) made a '?'. The other bytes below 32
// stay: they are glyphs (card suits, arrows) on a caller's terminal.
std::string withoutTerminalControls(std::string text);

// A line whose number does not fit its field: the message naming the line, a pause, the end.
[[noreturn]] void refuseNumber(const DoorLines& lines, std::string_view fileLabel);
// A start-up message that ends the door: shown locally, logged with the file it is about, a
// pause of `pauseSeconds`, the end.
[[noreturn]] void refuseFile(const DoorLines& lines, const std::string& message, int16_t pauseSeconds);
