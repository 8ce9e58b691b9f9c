#include "doorkit/shared_files.h"

#include <cerrno>

#include "doorkit/kit.h"
#include "driver/idle.h"
#include "host/door_files.h"
#include "host/machine.h"

namespace {
// Between two tries: short enough that a lock given back is taken at once, long enough that a
// wait costs nothing.
constexpr int kRetryMs = 100;
}  // namespace

void openSharedFile(host::OpenFile& file, std::string_view name) {
    if (const int err = host::openSharedFile(host::resolvePath(name), file)) failErrno(err, name);
}

void lockSharedFile(host::OpenFile& file, bool exclusive, std::string_view name) {
    const int64_t since = host::machine.clock->steadyMs();
    for (;;) {
        const int err = host::tryLockWholeFile(file.fd, exclusive);
        if (err == 0) return;
        if (err != EAGAIN) failErrno(err, name);
        if (host::machine.clock->steadyMs() - since >= kLockPatienceSeconds * 1000LL) {
            throw DoorFailure(failure::permissionDenied, 0, host::absolutePath(name),
                              "still locked by another process after " + std::to_string(kLockPatienceSeconds) +
                                  " seconds");
        }
        pauseBeforeRetry(kRetryMs);
    }
}
