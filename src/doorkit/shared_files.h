// The data files every node of a door directory shares ("player.dat", "activity.log"): opened
// only when they are regular files, locked whole, and never waited for without end.
#pragma once
#include <string_view>

#include "host/shared_file.h"

// How long a node waits for a lock another process holds before it gives up.
inline constexpr int kLockPatienceSeconds = 30;

// Opens the file of the door's directory for reading and writing, creating it when missing.
// Anything else than a regular file (a device such as /dev/zero, a pipe, a directory) goes to
// the error trap, as does any refusal; the failure names the file.
void openSharedFile(host::OpenFile& file, std::string_view name);

// Locks the whole file. While another process holds a lock in the way the door waits as it
// waits for a key: a hang-up or a request to end the call (SIGTERM, SIGHUP) ends it as a lost
// carrier, and after kLockPatienceSeconds the door gives up through the error trap.
void lockSharedFile(host::OpenFile& file, bool exclusive, std::string_view name);
