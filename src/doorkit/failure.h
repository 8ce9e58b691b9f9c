// How the program ends. Every ending is an exception that unwinds to main, which returns 0.
#pragma once
#include <exception>
#include <string>
#include <string_view>

// The call is over: whatever the ending had to say and close has been done.
struct DoorExit {};

// A run-time failure for the error trap, with the number it shows and, for the sysop, what
// failed in the system's terms ("/srv/door/player.dat", "Permission denied").
struct DoorFailure : std::exception {
    int number;
    int osError = 0;     // the system's errno behind it, when there is one
    std::string file;    // the file that failed, by its Linux path, when known
    std::string reason;  // what is wrong with it, in the system's words
    explicit DoorFailure(int n, int err = 0, std::string f = {}, std::string r = {})
        : number(n), osError(err), file(std::move(f)), reason(std::move(r)) {}
    // "file: reason", or as much of it as is known.
    std::string detail() const { return file.empty() || reason.empty() ? file + reason : file + ": " + reason; }
    const char* what() const noexcept override { return "door failure"; }
};

namespace failure {
inline constexpr int badArgument = 5;
inline constexpr int overflow = 6;
inline constexpr int outOfMemory = 7;
inline constexpr int outOfRange = 9;
inline constexpr int divisionByZero = 11;
inline constexpr int outOfText = 14;
inline constexpr int badFileNumber = 52;
inline constexpr int fileNotFound = 53;
inline constexpr int badFileMode = 54;
inline constexpr int fileAlreadyOpen = 55;
inline constexpr int deviceIo = 57;
inline constexpr int diskFull = 61;
inline constexpr int pastEnd = 62;
inline constexpr int badRecord = 63;
inline constexpr int badFileName = 64;
inline constexpr int tooManyFiles = 67;
inline constexpr int deviceUnavailable = 68;
inline constexpr int permissionDenied = 70;
inline constexpr int diskNotReady = 71;
inline constexpr int diskMedium = 72;
inline constexpr int pathAccess = 75;
inline constexpr int pathNotFound = 76;
}  // namespace failure

[[noreturn]] void fail(int number);
// The failure number for an operating-system error (errno).
int failureFromErrno(int err);
[[noreturn]] void failErrno(int err);
// The same, naming the file of the door's directory (its DOS-style name) that failed.
[[noreturn]] void failErrno(int err, std::string_view fileName);
// The failure number for whatever was thrown (C++ failures included); never throws.
int failureFromCurrentException();
// Its detail for the sysop, when it has one; never throws.
std::string failureDetailOfCurrentException();

// "/the/door/dir/NAME: the system's reason" for a file (DOS-style name) that cannot be read.
std::string whyUnreadable(std::string_view fileName);

// One line in the error log: the date, the time, the node and the message.
void logFault(std::string_view message);
