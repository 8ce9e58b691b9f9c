#include "present/screen_library.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "doorkit/initdoor.h"
#include "doorkit/kit.h"
#include "host/ascii_text.h"
#include "host/door_files.h"
#include "host/error_log.h"
#include "host/failure_codes.h"
#include "host/shared_file.h"

namespace {
bool isBlank(char c) { return c == ' ' || c == '\t'; }
bool isLineEnd(char c) { return c == '\r' || c == '\n'; }
bool endsItem(char c) { return c == ',' || isLineEnd(c); }

// Where the next item begins: blanks and line ends before it are skipped.
size_t itemStart(std::string_view d, size_t pos) {
    while (pos < d.size() && (isBlank(d[pos]) || isLineEnd(d[pos]))) ++pos;
    return pos;
}

// The text of the next item, its delimiter taken. Running out of index here means the entry
// that was begun is cut short.
std::string nextItem(ScreenIndex& ix) {
    const std::string& d = ix.data;
    ix.pos = itemStart(d, ix.pos);
    if (ix.pos >= d.size()) fail(failure::pastEnd);
    std::string text;
    if (d[ix.pos] == '"') {
        const size_t from = ++ix.pos;
        while (ix.pos < d.size() && d[ix.pos] != '"' && !isLineEnd(d[ix.pos])) ++ix.pos;
        text = d.substr(from, ix.pos - from);
        // Whatever stands between the closing quote and the delimiter is not part of the item.
        while (ix.pos < d.size() && !endsItem(d[ix.pos])) ++ix.pos;
    } else {
        const size_t from = ix.pos;
        while (ix.pos < d.size() && !endsItem(d[ix.pos])) ++ix.pos;
        text = host::trimTrailing(std::string_view(d).substr(from, ix.pos - from), " \t");
    }
    if (ix.pos < d.size()) {
        const char delimiter = d[ix.pos++];
        if (delimiter == '\r' && ix.pos < d.size() && d[ix.pos] == '\n') ++ix.pos;
    }
    return text;
}

int32_t numberItem(ScreenIndex& ix) {
    int32_t value = 0;
    // Not a number at all reads as 0, as the original conversion does.
    if (!fitInt32(leadingNumber(nextItem(ix)), value)) fail(failure::overflow);
    return value;
}
}  // namespace

bool ScreenIndex::atEnd() {
    pos = itemStart(data, pos);
    return pos >= data.size();
}

ScreenEntry ScreenIndex::next() {
    ScreenEntry e;
    e.name = nextItem(*this).substr(0, kScreenNameField);
    e.start = numberItem(*this);
    e.length = numberItem(*this);
    ++entriesRead;
    return e;
}

ScreenIndex screenIndexOf(std::string_view bytes) {
    ScreenIndex ix;
    // A DOS text file ends at its first end-of-file byte.
    ix.data = std::string(bytes.substr(0, bytes.find('\x1A')));
    return ix;
}

std::string screenKey(std::string_view name) { return host::asciiUpper(host::trimBlanks(name)); }

bool lookUpScreen(ScreenIndex& index, std::string_view wanted, ScreenEntry& found) {
    const std::string want = screenKey(wanted);
    bool loose = false;
    while (!index.atEnd()) {
        ScreenEntry e = index.next();
        const std::string key = screenKey(e.name);
        if (key == want) {
            found = std::move(e);
            return true;
        }
        // OLDHELP.ME before HELP.ME must not hide it: a containing name counts only when no
        // entry is the wanted one itself.
        if (!loose && key.find(want) != std::string::npos) {
            found = std::move(e);
            loose = true;
        }
    }
    return loose;
}

namespace {
// A failure of the library, naming its file as every other failure names its own.
[[noreturn]] void failLibrary(int number, const char* fileName, const std::string& reason) {
    throw DoorFailure(number, 0, host::absolutePath(fileName), reason);
}

std::string entryName(const ScreenEntry& e) { return "the entry for \"" + e.name + "\""; }
}  // namespace

std::string readScreenBytes(std::string_view dataFile, const ScreenEntry& e) {
    const std::string path = host::resolvePath(dataFile);
    host::OpenFile file;
    if (const int err = host::openRegularFile(path, O_RDONLY, file)) {
        if (err == host::kNotRegularFile) throw DoorFailure(failure::pathAccess, 0, host::absolutePath(dataFile), host::systemReason(err));
        failErrno(err, dataFile);
    }
    return readScreenBytes(file.fd, e);
}

std::string readScreenBytes(int dataFd, const ScreenEntry& e) {
    if (e.start < 1)
        failLibrary(failure::badRecord, kScreenIndex,
                    entryName(e) + " starts at byte " + std::to_string(e.start) + ", before graphic.dat");
    if (e.length < 0) failLibrary(failure::badArgument, kScreenIndex, entryName(e) + " has a negative length");
    if (e.length > kMaxScreenLength)
        failLibrary(failure::overflow, kScreenIndex,
                    entryName(e) + " is longer than " + std::to_string(kMaxScreenLength) + " bytes");
    std::string bytes(static_cast<size_t>(e.length), ' ');
    // An entry that runs past the end of the data file gives the bytes that are there.
    size_t n = 0;
    if (const int why = host::readAt(dataFd, bytes.data(), bytes.size(), static_cast<off_t>(e.start) - 1, n); why != 0)
        failErrno(why, kScreenData);
    bytes.resize(n);
    return bytes;
}

std::string screenFileName() {
    if (kit.localMode == 1) return "screen.LOC";
    const int port = caller.comPort;
    const std::string digits = "000" + std::to_string(port < 0 ? -port : port);
    return "screen." + digits.substr(digits.size() - 3);
}

namespace {
// The screen file this run made, so that it goes when the door ends (and nothing else does).
struct MadeScreenFile {
    std::string path;  // absolute: a DOS shell may leave the door in another directory
    dev_t dev = 0;
    ino_t ino = 0;
} gScreenFile;

// The file is made anew: whatever stood under that name (an earlier screen, a link) goes first.
void writeScreenFile(const std::string& name, const std::string& bytes) {
    const std::string path = host::resolvePath(name);
    if (unlink(path.c_str()) != 0 && errno != ENOENT) failErrno(errno, name);
    host::OpenFile file(open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0644));
    if (file.fd < 0) failErrno(errno, name);
    struct stat st{};
    if (fstat(file.fd, &st) == 0) gScreenFile = {host::absolutePath(name), st.st_dev, st.st_ino};
    if (const int err = host::writeAt(file.fd, bytes.data(), bytes.size(), 0)) failErrno(err, name);
    if (const int err = file.close()) failErrno(err, name);
}
}  // namespace

void removeScreenFile() {
    if (gScreenFile.path.empty()) return;
    struct stat st{};
    if (lstat(gScreenFile.path.c_str(), &st) == 0 && st.st_dev == gScreenFile.dev && st.st_ino == gScreenFile.ino)
        unlink(gScreenFile.path.c_str());
    forgetScreenFile();
}

void forgetScreenFile() { gScreenFile = {}; }

void SHOWSCR(std::string_view name) {
    if (ACCESS(kScreenIndex) != 0) {
        const int err = host::fileProblem(host::resolvePath(kScreenIndex));
        failLibrary(failure::fileNotFound, kScreenIndex, host::systemReason(err != 0 ? err : ENOENT));
    }
    DoorLines lines;
    if (!loadDoorLines(kScreenIndex, lines)) {
        const int err = host::fileProblem(host::resolvePath(kScreenIndex));
        failLibrary(failure::pathAccess, kScreenIndex, host::systemReason(err != 0 ? err : EIO));
    }
    ScreenIndex index = screenIndexOf(lines.data);
    ScreenEntry entry;
    bool found = false;
    try {
        found = lookUpScreen(index, name, entry);
    } catch (const DoorFailure& f) {
        const std::string which = "entry " + std::to_string(index.entriesRead + 1);
        failLibrary(f.number, kScreenIndex,
                    f.number == failure::pastEnd ? "the index ends inside " + which
                                                 : which + " holds a number too large for it");
    }
    if (!found) {
        SHOWFILE(name);
        return;
    }
    const std::string temp = screenFileName();
    writeScreenFile(temp, readScreenBytes(kScreenData, entry));
    SHOWFILE(temp);
}
