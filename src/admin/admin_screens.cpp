// mosscard-admin screens pack|list|unpack: the door's screen library, "graphic.ndx" and
// "graphic.dat", made from a folder of screen files, listed, or taken apart again.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <set>

#include "admin/admin.h"
#include "admin/admin_store.h"
#include "admin/admin_text.h"
#include "doorkit/failure.h"
#include "doorkit/initdoor.h"
#include "host/ascii_text.h"
#include "host/door_files.h"
#include "host/inside_dir.h"
#include "host/shared_file.h"
#include "present/screen_library.h"

namespace {

std::string inDoor(const AdminContext& ctx, const char* name) {
    return host::resolvePath(ctx.doorDir + "/" + name);
}

// What a failure number of the library reader means, for a sysop.
std::string failureText(int number) {
    switch (number) {
    case failure::pastEnd: return "the last entry is cut short (an entry is name,start,length)";
    case failure::overflow: return "a number too large, or a length over 32,767";
    case failure::badRecord: return "a start before the first byte (starts count from 1)";
    case failure::badArgument: return "a negative length";
    case failure::fileNotFound: return "no such file";
    default: return "cannot be read (failure " + std::to_string(number) + ")";
    }
}

// At most `limit` bytes (and one more, to tell a file that is longer) of an open regular file.
bool readWhole(int fd, size_t limit, std::string& out) {
    struct stat st{};
    if (fstat(fd, &st) != 0) return false;
    out.assign(std::min<size_t>(static_cast<size_t>(st.st_size), limit + 1), '\0');
    size_t n = 0;
    if (host::readAt(fd, out.data(), out.size(), 0, n) != 0) return false;
    out.resize(n);
    return true;
}

// A whole regular file, at most `limit` bytes; false with errno set when it cannot be read.
bool readWhole(const std::string& path, size_t limit, std::string& out) {
    host::OpenFile file(open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (file.fd < 0) return false;
    struct stat st{};
    if (fstat(file.fd, &st) != 0) return false;
    if (!S_ISREG(st.st_mode)) {
        errno = EINVAL;
        return false;
    }
    return readWhole(file.fd, limit, out);
}

// Opens a file of the library for reading, as the door has it: a regular file inside the door
// directory, never one a link leads to elsewhere (the tool may run as root and print or write
// out what it reads). False once the reason is said.
bool openLibraryFile(AdminContext& ctx, const std::string& path, host::OpenFile& file) {
    std::string where;
    const int err = host::openInsideDirectory(ctx.doorDir, path, O_RDONLY, file, &where);
    if (err == 0) return true;
    const std::string why = err == host::kOutsideDirectory ? outsideText(path, where)
                            : err == host::kNotRegularFile ? path + ": not a regular file"
                            : err == ENOENT                ? path + ": no such file"
                                                           : path + ": " + std::strerror(err);
    std::fprintf(ctx.err, "mosscard-admin: %s\n", why.c_str());
    return false;
}

// Replaces the file whole, so a node never reads half of it; false once the reason is said.
bool replacedWhole(AdminContext& ctx, const std::string& path, const std::string& bytes) {
    try {
        writeWholeFile(path, path, bytes);
        return true;
    } catch (const AdminError& e) {
        std::fprintf(ctx.err, "mosscard-admin: %s\n", e.message.c_str());
        return false;
    }
}

// A name the index can hold as it stands and the look-up finds again: an 8.3-sized name
// without the index's delimiters, quotes, control characters or surrounding blanks.
bool indexableName(const std::string& name) {
    if (name.empty() || name.size() > kScreenNameField) return false;
    if (name.front() == ' ' || name.back() == ' ') return false;
    return std::none_of(name.begin(), name.end(), [](char c) {
        return c == ',' || c == '"' || static_cast<unsigned char>(c) < 32;
    });
}

// A name from an index that can be a file of its own in one folder, nowhere else.
bool plainFileName(const std::string& name) {
    return indexableName(name) && name != "." && name != ".." && name.find('/') == std::string::npos;
}

int pack(AdminContext& ctx, const std::string& folder) {
    DIR* d = opendir(folder.c_str());
    if (!d) {
        std::fprintf(ctx.err, "mosscard-admin: %s: %s\n", folder.c_str(), std::strerror(errno));
        return 1;
    }
    std::vector<std::string> names;
    while (dirent* e = readdir(d)) {
        if (e->d_name[0] == '.') continue;  // editors' and version control's own files
        struct stat st{};
        const std::string path = folder + "/" + e->d_name;
        if (stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode)) names.emplace_back(e->d_name);
    }
    closedir(d);
    std::sort(names.begin(), names.end());

    std::string index, data;
    std::set<std::string> keys;
    for (const std::string& name : names) {
        const std::string path = folder + "/" + name;
        if (!indexableName(name)) {
            std::fprintf(ctx.err, "mosscard-admin: %s: a screen's name has 1 to 12 characters (8.3) and "
                         "no commas, quotes or blanks at its ends\n", path.c_str());
            return 1;
        }
        if (!keys.insert(screenKey(name)).second) {
            std::fprintf(ctx.err, "mosscard-admin: %s: another screen has this name in other letter case\n",
                         path.c_str());
            return 1;
        }
        std::string bytes;
        if (!readWhole(path, kMaxScreenLength, bytes)) {
            std::fprintf(ctx.err, "mosscard-admin: %s: %s\n", path.c_str(), std::strerror(errno));
            return 1;
        }
        if (bytes.size() > static_cast<size_t>(kMaxScreenLength)) {
            std::fprintf(ctx.err, "mosscard-admin: %s: a screen holds at most 32,767 bytes\n", path.c_str());
            return 1;
        }
        if (data.size() + bytes.size() > 0x7FFFFFFFu) {
            std::fprintf(ctx.err, "mosscard-admin: %s: the library would pass 2 GB\n", path.c_str());
            return 1;
        }
        index += name + "," + std::to_string(data.size() + 1) + "," + std::to_string(bytes.size()) + "\r\n";
        data += bytes;
    }
    // Each file is replaced whole; only between the two renames could a node pair the new data
    // with the old index.
    const std::string dataPath = inDoor(ctx, kScreenData), indexPath = inDoor(ctx, kScreenIndex);
    for (const auto& [path, bytes] : {std::pair{dataPath, data}, std::pair{indexPath, index}}) {
        if (!replacedWhole(ctx, path, bytes)) return 1;
    }
    std::fprintf(ctx.out, "%zu screen(s), %zu bytes, into %s and %s\n", names.size(), data.size(),
                 indexPath.c_str(), dataPath.c_str());
    return 0;
}

// Every entry of the door's library, in index order; false (after saying why) when the index
// cannot be read through.
bool readIndex(AdminContext& ctx, std::vector<ScreenEntry>& entries) {
    const std::string path = inDoor(ctx, kScreenIndex);
    host::OpenFile file;
    if (!openLibraryFile(ctx, path, file)) return false;
    std::string bytes;
    if (!readWhole(file.fd, kMaxDoorFileBytes, bytes)) {
        std::fprintf(ctx.err, "mosscard-admin: %s: %s\n", path.c_str(), std::strerror(errno));
        return false;
    }
    if (bytes.size() > kMaxDoorFileBytes) bytes.resize(kMaxDoorFileBytes);
    ScreenIndex index;
    try {
        const DoorLines lines = linesOf(bytes);
        index = screenIndexOf(lines.data);
        while (!index.atEnd()) entries.push_back(index.next());
    } catch (const DoorFailure& f) {
        std::fprintf(ctx.err, "mosscard-admin: %s, entry %d: %s\n", path.c_str(), index.entriesRead + 1,
                     failureText(f.number).c_str());
        return false;
    }
    return true;
}

int list(AdminContext& ctx) {
    std::vector<ScreenEntry> entries;
    if (!readIndex(ctx, entries)) return 1;
    const std::string dataPath = inDoor(ctx, kScreenData);
    host::OpenFile data;
    if (!openLibraryFile(ctx, dataPath, data)) return 1;
    struct stat st{};
    const long long dataSize = fstat(data.fd, &st) == 0 ? static_cast<long long>(st.st_size) : -1;
    std::fprintf(ctx.out, "%-12s %10s %6s\n", "NAME", "START", "LENGTH");
    int bad = 0;
    for (const ScreenEntry& e : entries) {
        std::string note;
        if (e.start < 1 || e.length < 0 || e.length > kMaxScreenLength) {
            note = "  refused by the door";
        } else if (static_cast<long long>(e.start) - 1 + e.length > dataSize) {
            note = "  runs past the end of " + std::string(kScreenData);
        }
        if (!note.empty()) ++bad;
        // The index's names are shown as the PC shows them, so no byte in them acts on the terminal.
        std::string name;
        appendPadded(name, e.name, 12);
        std::fprintf(ctx.out, "%s %10d %6d%s\n", name.c_str(), e.start, e.length, note.c_str());
    }
    return bad == 0 ? 0 : 1;
}

int unpack(AdminContext& ctx, const std::string& folder) {
    std::vector<ScreenEntry> entries;
    if (!readIndex(ctx, entries)) return 1;
    if (mkdir(folder.c_str(), 0755) != 0 && errno != EEXIST) {
        std::fprintf(ctx.err, "mosscard-admin: %s: %s\n", folder.c_str(), std::strerror(errno));
        return 1;
    }
    host::OpenFile data;
    if (!openLibraryFile(ctx, inDoor(ctx, kScreenData), data)) return 1;
    std::set<std::string> keys;
    int status = 0;
    for (const ScreenEntry& e : entries) {
        const std::string file(host::trimBlanks(e.name));
        if (!plainFileName(file)) {
            std::fprintf(ctx.err, "mosscard-admin: \"%s\": not a name a file can have here; skipped\n",
                         utf8Text(e.name).c_str());
            status = 1;
            continue;
        }
        // The door shows the first of two entries with one name: that one is the screen.
        if (!keys.insert(screenKey(file)).second) {
            std::fprintf(ctx.err, "mosscard-admin: %s: a second entry of this name, never shown; skipped\n",
                         utf8Text(file).c_str());
            continue;
        }
        std::string bytes;
        try {
            bytes = readScreenBytes(data.fd, e);
        } catch (const DoorFailure& f) {
            std::fprintf(ctx.err, "mosscard-admin: %s: %s\n", utf8Text(file).c_str(), failureText(f.number).c_str());
            status = 1;
            continue;
        }
        if (bytes.size() < static_cast<size_t>(e.length)) {
            std::fprintf(ctx.err, "mosscard-admin: %s: only %zu of its %d bytes are in %s\n", utf8Text(file).c_str(),
                         bytes.size(), e.length, kScreenData);
            status = 1;
        }
        if (!replacedWhole(ctx, folder + "/" + file, bytes)) return 1;
        std::fprintf(ctx.out, "%s/%s\n", folder.c_str(), utf8Text(file).c_str());
    }
    return status;
}

}  // namespace

int adminScreens(AdminContext& ctx, const std::vector<std::string>& args) {
    const std::string what = args.empty() ? "" : args[0];
    if (what == "pack" && args.size() == 2) return pack(ctx, args[1]);
    if (what == "list" && args.size() == 1) return list(ctx);
    if (what == "unpack" && args.size() == 2) return unpack(ctx, args[1]);
    std::fputs("usage: mosscard-admin [-d DIR] screens pack FOLDER | list | unpack FOLDER\n", ctx.err);
    return 2;
}
