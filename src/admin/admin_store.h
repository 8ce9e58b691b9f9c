// The player file as the sysop's commands use it: opened without being created, read whole
// under the door's own locks, changed a record at a time as the door does, or replaced whole by
// a complete new file renamed over the old one while the lock is held.
#pragma once
#include <sys/types.h>

#include <cstdint>
#include <cstdio>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "admin/admin_context.h"
#include "doorkit/failure.h"
#include "game/player_file.h"

// What ends a command early: the message (naming the file) and the exit status.
struct AdminError {
    int status;
    std::string message;
};

// Runs a command's body: an AdminError, a door failure or a lack of memory becomes one line on
// ctx.err and its exit status.
template <class Body>
int guarded(AdminContext& ctx, Body body);

// A command whose only option is `flag`: true when it is given; any other word is a usage error.
bool flagGiven(const std::vector<std::string>& args, const std::string& command, const std::string& flag);

// Enters the door directory, so that file names resolve as the door resolves them.
void enterDoorDirectory(AdminContext& ctx);
// How messages name a file of the door directory.
std::string shownPath(const AdminContext& ctx, const std::string& name);
// A path given on the command line, taken from where the program was started.
std::string givenPath(const AdminContext& ctx, const std::string& path);
// The message for a file of the door directory that leads out of it (to `where`).
std::string outsideText(const std::string& shown, const std::string& where);
// The failure as a reason a person can act on.
std::string failureText(const DoorFailure& f);

// Runs f; a door failure inside becomes an AdminError naming the file.
template <class F>
auto onFile(const std::string& shown, F f) -> decltype(f()) {
    try {
        return f();
    } catch (const DoorFailure& e) {
        throw AdminError{adminexit::failed, shown + ": " + failureText(e)};
    }
}

// The whole records of the file, as read under one lock.
struct PlayerTable {
    std::vector<char> bytes;  // count records of 74 bytes
    int32_t count = 0;
    off_t fileSize = 0;
    std::string torn;         // the bytes after the last whole record: a torn record, or nothing
    std::string shown;        // the file's name in messages
    std::string whole() const { return std::string(bytes.data(), bytes.size()) + torn; }
    const char* at(int32_t recNo) const { return bytes.data() + static_cast<size_t>(recNo - 1) * kPlayerRecordSize; }
    PlayerRecord record(int32_t recNo) const { return decodePlayerRecord(at(recNo)); }
};

// Opens player.dat for reading, or for reading and writing. Refuses anything but a regular
// file, and a file outside the door directory (a link leading out of it). False when the door directory holds none yet.
bool openPlayers(const AdminContext& ctx, PlayerFile& pf, bool writable);
// Takes the door's lock on the open file (which may open it again when it was replaced while
// waiting), and checks again that the file locked lies inside the door directory.
void lockPlayers(const AdminContext& ctx, PlayerFile& pf, bool exclusive);
// Reads every whole record of the open file; the caller holds the lock.
void loadPlayers(const AdminContext& ctx, PlayerFile& pf, PlayerTable& table);
// Opens, locks for reading, reads and lets go: an empty table when there is no file.
PlayerTable readPlayers(const AdminContext& ctx);
// The door's look-up, the way a caller is found: 0 when no record has the name.
int32_t findPlayer(const AdminContext& ctx, PlayerFile& pf, const std::string& name, PlayerRecord& found);

// Keeps the bytes beside the file as "player.dat.YYYY-MM-DD" (".2", ".3" ... when taken) and
// returns that name; nothing is left behind when it cannot be written whole. The copy is
// written under a temporary name and takes its dated name only once it is complete.
std::string keepDatedCopy(const AdminContext& ctx, const PlayerFile& pf, std::string_view bytes);
// Removes the temporary files (host::writeTemporary) a run killed on the way left beside the
// player file: only this user's regular files of that exact name form. Called with the exclusive lock held, when no other run can be writing one.
void removeStaleTemporaries(const AdminContext& ctx, const PlayerFile& pf);
// Replaces the locked file by one holding `bytes`, with the old file's owner and mode. The new
// file is complete and on disk before it takes the name; any failure leaves the old file as it was.
void replacePlayers(const AdminContext& ctx, PlayerFile& pf, std::string_view bytes);
// Writes `path` whole the same way (a temporary file renamed over it), mode 0644 when new.
void writeWholeFile(const std::string& path, const std::string& shown, std::string_view bytes);

// A record the door never wrote whole: the start of one, cut short by a crash or a full disk,
// with zeros after it to the end. Older doors added the next record past such a fragment, so it
// sits inside the file. Every written record holds its name, alias and date in full (spaces,
// never NUL), so a NUL among them followed by nothing but NULs tells the fragment. Its length,
// the bytes before that NUL; 0 for any other record.
size_t tornLength(const char* rec);

// The players (records written whole) in the order of their totals, highest first, equal
// totals in file order; equal totals share a rank (1, 2, 2, 4). At most `limit` of them.
struct RankedPlayer {
    int32_t rank;
    int32_t recNo;
};
std::vector<RankedPlayer> rankPlayers(const PlayerTable& table, size_t limit = SIZE_MAX);

template <class Body>
int guarded(AdminContext& ctx, Body body) {
    try {
        return body();
    } catch (const AdminError& e) {
        std::fprintf(ctx.err, "mosscard-admin: %s\n", e.message.c_str());
        return e.status;
    } catch (const DoorFailure& e) {
        std::fprintf(ctx.err, "mosscard-admin: %s\n", failureText(e).c_str());
        return adminexit::failed;
    } catch (const std::bad_alloc&) {
        std::fprintf(ctx.err, "mosscard-admin: not enough memory for the player file\n");
        return adminexit::failed;
    }
}
