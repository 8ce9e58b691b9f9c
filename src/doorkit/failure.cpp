#include "doorkit/failure.h"

#include <cerrno>
#include <cstdio>
#include <ios>
#include <new>
#include <stdexcept>
#include <system_error>

#include "doorkit/caller_record.h"
#include "host/door_files.h"
#include "host/error_log.h"
#include "host/failure_codes.h"
#include "host/machine.h"
#include "host/shared_file.h"

void fail(int number) { throw DoorFailure(number); }

int failureFromErrno(int err) {
    switch (err) {
    case host::kNotRegularFile: return failure::badFileMode;
    case ENOENT: return failure::fileNotFound;
    case ENOTDIR: return failure::pathNotFound;
    case EACCES: case EPERM: case EROFS: return failure::permissionDenied;
    case ENOSPC: case EDQUOT: case EFBIG: return failure::diskFull;
    case ENOMEM: return failure::outOfMemory;
    case EISDIR: return failure::pathAccess;
    case EBADF: return failure::badFileNumber;
    case EMFILE: case ENFILE: return failure::tooManyFiles;
    case ENAMETOOLONG: return failure::badFileName;
    case EBUSY: case ETXTBSY: return failure::pathAccess;
    case ENXIO: case ENODEV: return failure::deviceUnavailable;
    case EAGAIN: return failure::diskNotReady;
    case EINVAL: return failure::badArgument;
    case ERANGE: case EOVERFLOW: return failure::overflow;
    default: return failure::deviceIo;
    }
}

void failErrno(int err) { throw DoorFailure(failureFromErrno(err), err); }

void failErrno(int err, std::string_view fileName) {
    throw DoorFailure(failureFromErrno(err), err > 0 ? err : 0, host::absolutePath(fileName), host::systemReason(err));
}

int failureFromCurrentException() {
    try {
        throw;
    } catch (const DoorFailure& f) {
        return f.number;
    } catch (const std::bad_alloc&) {
        return failure::outOfMemory;
    } catch (const std::system_error& e) {
        return e.code().category() == std::generic_category() ||
                       e.code().category() == std::system_category()
                   ? failureFromErrno(e.code().value())
                   : failure::deviceIo;
    } catch (const std::out_of_range&) {
        return failure::outOfRange;
    } catch (const std::overflow_error&) {
        return failure::overflow;
    } catch (const std::length_error&) {
        return failure::outOfText;
    } catch (const std::invalid_argument&) {
        return failure::badArgument;
    } catch (const std::domain_error&) {
        return failure::badArgument;
    } catch (...) {
        // Anything else still gets a number of the table.
        return failure::badArgument;
    }
}

std::string failureDetailOfCurrentException() {
    try {
        throw;
    } catch (const DoorFailure& f) {
        return f.detail();
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return {};
    }
}

std::string whyUnreadable(std::string_view fileName) {
    const std::string path = host::absolutePath(fileName);
    const int err = host::fileProblem(path);
    return path + ": " + host::systemReason(err != 0 ? err : EIO);
}

void logFault(std::string_view message) {
    if (!host::machine.errorLog) return;
    const host::LocalTime t = host::machine.clock->now();
    char stamp[64];
    std::snprintf(stamp, sizeof stamp, "%04d-%02d-%02d %02d:%02d:%02d node %d: ", t.year % 10000, t.month % 100,
                  t.day % 100, t.hour % 100, t.minute % 100, t.second % 100, caller.nodeNumber);
    // One line: a message that runs over lines (or carries a caller's control bytes) is flattened.
    std::string line = stamp;
    for (const char c : message) {
        if (static_cast<unsigned char>(c) >= 32) line += c;
        else if (line.back() != ' ') line += ' ';
    }
    host::machine.errorLog->append(line);
}
