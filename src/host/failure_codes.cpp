#include "host/failure_codes.h"

#include <netdb.h>

#include <cerrno>
#include <cstring>

namespace host {

int lookupFailure(int getaddrinfoCode) {
    // EAI_SYSTEM leaves the reason in errno.
    if (getaddrinfoCode != EAI_SYSTEM) return kLookupFailed + getaddrinfoCode;
    return errno != 0 ? errno : EIO;
}

std::string systemReason(int err) {
    switch (err) {
    case kNotRegularFile: return "not a regular file";
    case kOutsideDirectory: return "leads outside the directory";
    case kNotTerminal: return "not a terminal";
    }
    if (err < 0 && err > kLookupFailed - 100) return gai_strerror(err - kLookupFailed);
    return std::strerror(err);
}

}  // namespace host
