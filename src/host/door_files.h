// DOS-style file names on Linux: backslashes are separators, a drive letter is dropped, and a
// name that does not exist as written is matched without regard to letter case.
#pragma once
#include <string>
#include <string_view>

namespace host {

// The Linux path for a name as a DOS program would write it. Relative names are taken from the
// current directory (the door's directory). When no match exists the converted name is returned.
std::string resolvePath(std::string_view dosName);

// The Linux path of a file of the door's directory as resolvePath finds it, made absolute, for
// messages that tell the sysop where to look.
std::string absolutePath(std::string_view dosName);

// The current directory, and changing it (0, or the errno of the refusal).
std::string currentDirectory();
int changeDirectory(const std::string& path);

// DOS form of a Linux directory ("C:\home\bbs"), and back.
std::string toDosPath(const std::string& linuxPath);
std::string fromDosPath(std::string_view dosPath);

constexpr char kDrive = 'C';  // one tree, one drive

}  // namespace host
