/*
 * Storage helpers shared by the admin commands: entering the door directory, opening and locking
 * player.dat only inside it, loading it into a table of whole records plus any partial tail,
 * finding and ranking players, and writing files whole. enterDoorDirectory changes the working
 * directory, so the relative names used afterwards (kPlayerFileName, ".") refer to the door
 * directory. The expected order is openPlayers, then lockPlayers, then loadPlayers or findPlayer,
 * then replacePlayers. Every failure is thrown as an AdminError holding an exit code and a message
 * that names the file as shownPath shows it.
 */
#include "admin/admin_store.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "host/clock.h"
#include "host/door_files.h"
#include "host/inside_dir.h"
#include "host/shared_file.h"

namespace {
std::string reason(int err) { return std::strerror(err); }

// Writes `bytes` under `path` whole (host::replaceFile); a failure becomes the message that
// names the file and says the old one is as it was.
void renameIntoPlace(const std::string& path, const std::string& shown, std::string_view bytes,
                     const struct stat* like) {
    const int err = host::replaceFile(path, bytes, like);
    if (err == 0) return;
    // EPERM gets its own message only when the old file belongs to someone other than the
    // effective user or group; any other EPERM falls through to the general message.
    if (err == EPERM && like && (like->st_uid != geteuid() || like->st_gid != getegid()))
        throw AdminError{adminexit::failed, shown + ": cannot give the new file to its owner (user " +
                                                std::to_string(like->st_uid) + ", group " + std::to_string(like->st_gid) +
                                                "): run mosscard-admin as that user; the old file is as it was"};
    throw AdminError{adminexit::failed, shown + ": " + reason(err) + "; the old file is as it was"};
}
}  // namespace

std::string failureText(const DoorFailure& f) {
    // When the failure names both a file and a reason, the reason alone is returned.
    if (!f.reason.empty() && !f.file.empty()) return f.reason;  // the caller names the file itself
    if (f.osError != 0) return reason(f.osError);
    if (f.number == failure::badRecord) return "more records than a record number can count";
    return "error # " + std::to_string(f.number);
}

std::string outsideText(const std::string& shown, const std::string& where) {
    return shown + ": a link out of the door directory (to " + where + "); not opened";
}

// Every argument must equal the flag. For example, ["--json","--json"] gives true, [] gives false,
// and ["-j"] throws a usage error.
bool flagGiven(const std::vector<std::string>& args, const std::string& command, const std::string& flag) {
    for (const std::string& a : args)
        if (a != flag) throw AdminError{adminexit::usage, command + ": unknown option " + a};
    return !args.empty();
}

void enterDoorDirectory(AdminContext& ctx) {
    struct stat st{};
    // stat is checked first so that a path that exists but is not a directory gets its own message
    // before the change of directory is attempted.
    if (stat(ctx.doorDir.c_str(), &st) != 0)
        throw AdminError{adminexit::failed, ctx.doorDir + ": " + reason(errno)};
    if (!S_ISDIR(st.st_mode)) throw AdminError{adminexit::failed, ctx.doorDir + ": not a directory"};
    if (const int err = host::changeDirectory(ctx.doorDir)) throw AdminError{adminexit::failed, ctx.doorDir + ": " + reason(err)};
}

std::string shownPath(const AdminContext& ctx, const std::string& name) {
    // The path is left as it is when the door directory is the current one (empty or "."), or when
    // the name is already absolute.
    if (ctx.doorDir == "." || ctx.doorDir.empty() || name.empty() || name[0] == '/') return name;
    // Avoids a doubled slash. For example, doorDir "/bbs/door/" with "player.dat" gives
    // "/bbs/door/player.dat".
    return ctx.doorDir + (ctx.doorDir.back() == '/' ? "" : "/") + name;
}

// A relative path typed by the user is resolved against the directory the tool started in, because
// enterDoorDirectory has since changed the working directory. For example, startDir "/home/s" with
// "out.txt" gives "/home/s/out.txt".
std::string givenPath(const AdminContext& ctx, const std::string& path) {
    if (path.empty() || path[0] == '/' || ctx.startDir.empty()) return path;
    return ctx.startDir + "/" + path;
}

bool openPlayers(const AdminContext& ctx, PlayerFile& pf, bool writable) {
    pf.path = host::resolvePath(kPlayerFileName);
    const std::string shown = shownPath(ctx, pf.path);
    pf.openFlags = writable ? O_RDWR : O_RDONLY;
    // Only a file inside the door directory: the tool may run as root, and what it reads it
    // may copy to a dated copy or a bulletin anyone can read.
    std::string where;
    const int err = host::openInsideDirectory(".", pf.path, pf.openFlags, pf.file, &where);
    // A missing file is not an error here; each caller decides what an absent file means.
    if (err == ENOENT) return false;
    if (err == host::kOutsideDirectory) throw AdminError{adminexit::failed, outsideText(shown, where)};
    if (err == host::kNotRegularFile) throw AdminError{adminexit::failed, shown + ": not a regular file"};
    if (err != 0) throw AdminError{adminexit::failed, shown + ": " + reason(err)};
    return true;
}

void lockPlayers(const AdminContext& ctx, PlayerFile& pf, bool exclusive) {
    const std::string shown = shownPath(ctx, pf.path);
    onFile(shown, [&] { lockPlayerFile(pf, exclusive); });
    std::string where;
    // The inside-directory check runs on the open descriptor after the lock is held, so it applies
    // to the file as it stands once any wait for the lock is over.
    const int err = host::checkInsideDirectory(".", pf.file.fd, pf.path, &where);
    if (err == host::kOutsideDirectory) throw AdminError{adminexit::failed, outsideText(shown, where)};
    if (err != 0) throw AdminError{adminexit::failed, shown + ": " + reason(err)};
}

void loadPlayers(const AdminContext& ctx, PlayerFile& pf, PlayerTable& table) {
    const std::string shown = shownPath(ctx, pf.path);
    table.shown = shown;
    if (const int why = host::fileSize(pf.file.fd, table.fileSize); why != 0)
        throw AdminError{adminexit::failed, shown + ": " + reason(why)};
    // Only whole records are counted; the remainder of the division is the partial tail kept in
    // table.torn.
    const off_t records = table.fileSize / static_cast<off_t>(kPlayerRecordSize);
    // The limit keeps count + 1, the record number used for the tail read below, within int32_t.
    if (records > INT32_MAX - 1)
        throw AdminError{adminexit::failed, shown + ": " + std::to_string(table.fileSize) +
                                                " bytes is more records than a record number can count"};
    table.count = static_cast<int32_t>(records);
    table.bytes.resize(static_cast<size_t>(table.count) * kPlayerRecordSize);
    if (table.count > 0) onFile(shown, [&] { return readPlayerRecords(pf, 1, table.count, table.bytes.data()); });
    // The tail length is the file size modulo the record size. For example, with record size R and
    // a file of 3R + 5 bytes, count is 3 and torn holds 5 bytes.
    table.torn.assign(static_cast<size_t>(table.fileSize % static_cast<off_t>(kPlayerRecordSize)), '\0');
    if (!table.torn.empty()) {
        char last[kPlayerRecordSize];
        // The tail is read as record count + 1 into a full-sized buffer, and only its first
        // torn.size() bytes are kept.
        onFile(shown, [&] { return readPlayerRecords(pf, table.count + 1, 1, last); });
        table.torn.assign(last, table.torn.size());
    }
}

PlayerTable readPlayers(const AdminContext& ctx) {
    PlayerTable table;
    // shown is set before the open, so a missing file still gives an empty table with a path to
    // report.
    table.shown = shownPath(ctx, kPlayerFileName);
    PlayerFile pf;
    if (!openPlayers(ctx, pf, false)) return table;
    lockPlayers(ctx, pf, false);
    loadPlayers(ctx, pf, table);
    return table;
}

int32_t findPlayer(const AdminContext& ctx, PlayerFile& pf, const std::string& name, PlayerRecord& found) {
    return onFile(shownPath(ctx, pf.path), [&] { return findPlayerRecord(pf, name, found); });
}

std::string keepDatedCopy(const AdminContext& ctx, const PlayerFile& pf, std::string_view bytes) {
    struct stat like{};
    fstat(pf.file.fd, &like);
    const host::LocalTime t = ctx.clock->now();
    char date[16];
    // Each field is reduced modulo its width, so the text always fits the 16-byte buffer.
    std::snprintf(date, sizeof date, "%04d-%02d-%02d", t.year % 10000, t.month % 100, t.day % 100);
    const std::string base = pf.path + "." + date;
    // Written whole under a temporary name first, then linked to its dated name (which link
    // never takes over): a run cut short leaves no half copy under a name that looks complete.
    const mode_t mask = umask(0);
    umask(mask);
    std::string temp;
    int err = host::writeTemporary(pf.path, bytes, like.st_mode & 0666 & ~mask, nullptr, temp);
    if (err != 0) temp.clear();  // nothing was left to remove
    // Tries the base name, then base.2 up to base.999. link fails with EEXIST on a name that is
    // taken, so an earlier copy is never overwritten; for example, a second reset on the same day
    // gets base.2.
    for (int n = 1; err == 0 && n < 1000; ++n) {
        const std::string name = n == 1 ? base : base + "." + std::to_string(n);
        if (link(temp.c_str(), name.c_str()) != 0) {
            if (errno != EEXIST) err = errno;
            continue;
        }
        // Once the dated name is linked, the temporary name is dropped and only the dated name
        // remains.
        unlink(temp.c_str());
        return shownPath(ctx, name);
    }
    if (!temp.empty()) unlink(temp.c_str());
    // err still being 0 here means that all 999 names were already taken.
    if (err == 0) throw AdminError{adminexit::failed, shownPath(ctx, base) + ": too many copies from today already"};
    throw AdminError{adminexit::failed, shownPath(ctx, base) + ": cannot keep a copy: " + reason(err) +
                                            "; player.dat is as it was"};
}

void removeStaleTemporaries(const AdminContext& ctx, const PlayerFile& pf) {
    const size_t slash = pf.path.rfind('/');
    const std::string dir = slash == std::string::npos ? "." : pf.path.substr(0, slash + 1);
    const std::string prefix = (slash == std::string::npos ? pf.path : pf.path.substr(slash + 1)) + host::kTemporaryMark;
    DIR* d = opendir(dir.c_str());
    if (!d) return;
    const uid_t me = geteuid();
    std::vector<std::string> stale;
    while (dirent* e = readdir(d)) {
        const std::string name = e->d_name;
        // mkostemp's six characters after the tool's own prefix, a regular file of this user.
        if (name.size() != prefix.size() + 6 || name.compare(0, prefix.size(), prefix) != 0) continue;
        struct stat st{};
        // AT_SYMLINK_NOFOLLOW checks the entry itself rather than what a link points to, and only
        // regular files owned by the effective user qualify.
        if (fstatat(dirfd(d), e->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode) || st.st_uid != me) continue;
        stale.push_back(name);
    }
    closedir(d);
    // Names are collected first and unlinked after closedir, so the directory is not changed while
    // readdir is still walking it.
    for (const std::string& name : stale) {
        const std::string path = slash == std::string::npos ? name : dir + name;
        if (unlink(path.c_str()) == 0)
            std::fprintf(ctx.out, "removed %s, left by a run of mosscard-admin that was cut short\n",
                         shownPath(ctx, path).c_str());
    }
}

void replacePlayers(const AdminContext& ctx, PlayerFile& pf, std::string_view bytes) {
    struct stat like{};
    // The old file's stat comes from the open descriptor and is passed on, so the new file can be
    // made like the old one.
    if (fstat(pf.file.fd, &like) != 0) throw AdminError{adminexit::failed, shownPath(ctx, pf.path) + ": " + reason(errno)};
    renameIntoPlace(pf.path, shownPath(ctx, pf.path), bytes, &like);
}

void writeWholeFile(const std::string& path, const std::string& shown, std::string_view bytes) {
    struct stat like{};
    const bool exists = stat(path.c_str(), &like) == 0;
    // An existing path that is not a regular file is refused; a missing one is written with no
    // stat to copy.
    if (exists && !S_ISREG(like.st_mode)) throw AdminError{adminexit::failed, shown + ": not a regular file"};
    renameIntoPlace(path, shown, bytes, exists ? &like : nullptr);
}

// Returns the length of the leading text when a record holds text followed by zeros to its end,
// with the first zero within the first 70 bytes; otherwise it returns 0. For example, 12 bytes of
// text then all zeros gives 12. An all-zero record gives 0, and so does one with no zero in its
// first 70 bytes.
size_t tornLength(const char* rec) {
    const char* nul = static_cast<const char*>(std::memchr(rec, 0, 70));
    if (nul == nullptr || nul == rec) return 0;
    if (!std::all_of(nul, rec + kPlayerRecordSize, [](char c) { return c == 0; })) return 0;
    return static_cast<size_t>(nul - rec);
}

std::vector<RankedPlayer> rankPlayers(const PlayerTable& table, size_t limit) {
    struct Entry {
        int32_t total, recNo;
    };
    std::vector<Entry> entries;
    entries.reserve(static_cast<size_t>(table.count));
    for (int32_t n = 1; n <= table.count; ++n) {
        const char* rec = table.at(n);
        // Never written, or a fragment of one: no player.
        if (std::all_of(rec, rec + 30, [](char c) { return c == 0; }) || tornLength(rec) > 0) continue;
        entries.push_back({decodePlayerRecord(rec).totalScore, n});
    }
    // Highest total first, equal totals in file order: the same order whether all are wanted or a few.
    auto before = [](const Entry& a, const Entry& b) { return a.total != b.total ? a.total > b.total : a.recNo < b.recNo; };
    const size_t wanted = std::min(limit, entries.size());
    // Only the first `wanted` entries are put in order; the rest stay unsorted, and the tie-break
    // on record number makes those first entries the same as in a full sort.
    std::partial_sort(entries.begin(), entries.begin() + static_cast<std::ptrdiff_t>(wanted), entries.end(), before);
    std::vector<RankedPlayer> out(wanted);
    for (size_t i = 0; i < wanted; ++i) {
        // Equal totals share the rank of the first of them, and the next distinct total takes its
        // position. For example, totals 50, 50, 40 get ranks 1, 1, 3.
        const bool tie = i > 0 && entries[i].total == entries[i - 1].total;
        out[i] = {tie ? out[i - 1].rank : static_cast<int32_t>(i + 1), entries[i].recNo};
    }
    return out;
}
