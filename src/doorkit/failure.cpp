#include "doorkit/failure.h"

#include <cerrno>
#include <ios>
#include <new>
#include <stdexcept>
#include <system_error>

void fail(int number) { throw DoorFailure(number); }

int failureFromErrno(int err) {
    switch (err) {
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
