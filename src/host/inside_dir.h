// Opening a file of a directory the way a tool run by another user (root) must: the file a
// name leads to has to lie inside that directory, so a link put there by whoever may write in
// the directory cannot lead the tool to a file it was never meant to read or write.
#pragma once
#include <string>

#include "host/shared_file.h"

namespace host {

// Opens `path` (relative names from the current directory) as openRegularFile does, then checks
// that the file opened lies inside `dir` (links inside it are followed). Returns 0, the errno
// of the refusal, kNotRegularFile or kOutsideDirectory; `where` gets the file's real path when
// it lies outside.
int openInsideDirectory(const std::string& dir, const std::string& path, int flags, OpenFile& out,
                        std::string* where = nullptr);
// The same check for a descriptor already open on `path`: 0, an errno, or kOutsideDirectory.
int checkInsideDirectory(const std::string& dir, int fd, const std::string& path, std::string* where = nullptr);

}  // namespace host
