// How the host says a call failed, one way for the whole layer. A function that asks the system
// returns 0 or the errno value (anything it gives back comes through a reference), or one of the
// host's own codes below, which are negative and never collide with an errno. A function whose
// failure has a single meaning (a line that refuses a rate, a send to a caller who is gone)
// returns bool. Nothing in the host throws; the layer above turns the number into its own terms.
// The watch client (watch_client.h) is a program of its own and tells its user in words.
#pragma once
#include <string>

namespace host {

// A shared file that is not a regular file (a device such as /dev/zero, a pipe, a directory):
// reading one could go on for ever, so it is refused.
inline constexpr int kNotRegularFile = -1;
// The file lies outside the directory (a symbolic link leads out of it).
inline constexpr int kOutsideDirectory = -2;
// A device named as a serial line that is no terminal.
inline constexpr int kNotTerminal = -3;
// A host name that could not be looked up: kLookupFailed plus getaddrinfo's own (negative) code.
inline constexpr int kLookupFailed = -1000;
int lookupFailure(int getaddrinfoCode);

// What the system answered (an errno or one of the codes above), in its words.
std::string systemReason(int err);

}  // namespace host
