// How the program ends. Every ending is an exception that unwinds to main, which returns 0.
#pragma once
#include <exception>

// The call is over: whatever the ending had to say and close has been done.
struct DoorExit {};

// A run-time failure for the error trap, with the number it shows.
struct DoorFailure : std::exception {
    int number;
    int osError = 0;  // the system's errno behind it, when there is one
    explicit DoorFailure(int n, int err = 0) : number(n), osError(err) {}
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
// The failure number for whatever was thrown (C++ failures included); never throws.
int failureFromCurrentException();
