#include "doorkit/shared_files.h"

#include <cerrno>

#include "doorkit/kit.h"
#include "driver/idle.h"
#include "host/door_files.h"
#include "host/machine.h"

namespace {
// The longest blocking wait for a lock before the line and the signals are looked at again.
constexpr int kLockWaitMs = 100;
}  // namespace

void openSharedFile(host::OpenFile& file, std::string_view name) {
    if (const int err = host::openSharedFile(host::resolvePath(name), file)) failErrno(err, name);
}

void lockSharedFile(host::OpenFile& file, bool exclusive, std::string_view name) {
    int err = host::tryLockWholeFile(file.fd, exclusive);
    const int64_t since = err == EAGAIN ? host::machine.clock->steadyMs() : 0;
    while (err != 0) {
        if (err != EAGAIN) failErrno(err, name);
        if (host::machine.clock->steadyMs() - since >= kLockPatienceSeconds * 1000LL) {
            throw DoorFailure(failure::permissionDenied, 0, host::absolutePath(name),
                              "still locked by another process after " + std::to_string(kLockPatienceSeconds) +
                                  " seconds");
        }
        err = host::lockWholeFileWithin(file.fd, exclusive, kLockWaitMs);
        if (err == EAGAIN) checkBetweenWaits();  // a hang-up or an end request ends the wait
    }
}
