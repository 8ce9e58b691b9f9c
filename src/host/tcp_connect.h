// The door's own connection to a TCP server that a BBS started for the call (--connect).
#pragma once
#include <cstdint>
#include <string>

namespace host {

// Connects to `port` on `host` (the loopback address when empty), trying each address the name
// has, into `fd` (close-on-exec, non-blocking). Returns 0, the errno of the last refusal, or the
// failed look-up's code (failure_codes.h). Gives up after `timeoutMs` (ETIMEDOUT), or at once
// when the door is asked to end (EINTR).
int connectTcp(const std::string& host, uint16_t port, int timeoutMs, int& fd);

}  // namespace host
