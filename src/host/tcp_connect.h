// The door's own connection to a TCP server that a BBS started for the call (--connect).
#pragma once
#include <cstdint>
#include <string>

namespace host {

// Connects to `port` on `host` (the loopback address when empty), trying each address the name
// has. The connected descriptor (close-on-exec, non-blocking), or -1 with `why` saying what
// failed. Gives up after `timeoutMs`, or at once when the door is asked to end.
int connectTcp(const std::string& host, uint16_t port, int timeoutMs, std::string& why);

}  // namespace host
