// The player file "player.dat": one 74-byte record per player, numbered from 1, no header.
// Every reader holds a shared lock and every writer an exclusive one while it touches the file,
// and a record goes out in one write, so many nodes can share the file.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "host/clock.h"
#include "host/shared_file.h"

// Name (30, space-filled), alias (30), lastPlayed MM-DD-YYYY (10), totalScore (32-bit signed,
// little-endian). A record beyond the end of the file reads as 74 zero bytes.
struct PlayerRecord {
    char name[30] = {};
    char alias[30] = {};
    char lastPlayed[10] = {};
    int32_t totalScore = 0;
};

inline constexpr size_t kPlayerRecordSize = 74;
inline constexpr const char* kPlayerFileName = "player.dat";

void encodePlayerRecord(const PlayerRecord& record, char* out);  // 74 bytes out
PlayerRecord decodePlayerRecord(const char* bytes);             // 74 bytes in

// A stored name's byte that a caller's name is now read with as '?' (it acts on a terminal): a
// record stored before the byte joined that set is found by the name as read, and renamed to it.
bool readsAsMark(uint8_t stored);

// text cut at width, or filled with spaces to it.
std::string spaceFilled(std::string_view text, size_t width);
// True when the record is a player's: its name has something besides blanks, and no NUL byte.
// A name field is space-filled, so NULs mean a record never written whole: one read beyond the
// end, or the fragment a crash or a full disk left at the end of the file.
bool holdsPlayer(const PlayerRecord& record);
// total + points; a total at the edge of 32 bits stays there instead of wrapping around.
int32_t addToTotal(int32_t total, int32_t points);

// The open file. Record numbers are 32-bit: the file may hold far more than 32,767 players.
struct PlayerFile {
    host::OpenFile file;
    std::string path;   // as opened, and the way it is opened again
    int openFlags = 0;  // as opened again (close-on-exec and non-blocking are added)
    bool listing = false;  // locked for reading before: a listing reads on in the file it began in
};

// Opens "player.dat" in the door's directory, creating it empty when missing.
void openPlayerFile(PlayerFile& pf);
// Waits for the lock. The sysop's tools rewrite the whole file by renaming a new one over it
// while they hold the lock; whoever was waiting on the old file then opens the new one and
// waits again, so no record is ever written into a file that has been replaced. A reader that
// locks chunk by chunk checks the name at its first lock only and reads one file to the end.
void lockPlayerFile(PlayerFile& pf, bool exclusive);
void unlockPlayerFile(PlayerFile& pf);
void closePlayerFile(PlayerFile& pf);

// The file's size in bytes.
int64_t playerFileSize(PlayerFile& pf);
// Records in the file; a torn last record (a size that is not a multiple of 74) counts as one,
// so records are always added at multiples of 74.
int32_t playerRecordCount(PlayerFile& pf);
// Reads `count` records from record `first` into out (count * 74 bytes); a torn record is
// completed with zero bytes and records beyond the end are all zero. Returns how many of them
// the file holds at least in part.
int32_t readPlayerRecords(PlayerFile& pf, int32_t first, int32_t count, char* out);
PlayerRecord readPlayerRecord(PlayerFile& pf, int32_t recNo);
// The number of the first player's record whose name equals `name` (both without leading and
// trailing spaces), in exact case, or else ignoring letter case ("Jane Roe" from a drop file
// and "JANE ROE" typed at the local log-in are one player; an exact match still wins) and
// taking the bytes of the stored name that a name is no longer read with as the '?' they are
// read as; that record is put in `found`. 0 when there is none.
int32_t findPlayerRecord(PlayerFile& pf, std::string_view name, PlayerRecord& found);
// A size off the record grid means a write was cut short (a crash, a full disk) and left the
// start of a record at the end. Before a record is added, with the exclusive lock held, those
// bytes are kept beside the file as "player.dat.YYYY-MM-DD.torn" (".2", ".3" ... when taken)
// and cut off, so they never become part of a player's record. Returns what was done, for the
// error log; empty when the file was whole. A copy that cannot be written leaves the file as it
// was and ends in the error trap.
std::string cutTornRecord(PlayerFile& pf, const host::LocalTime& today);
// Writes record recNo in one write (the file grows when it lies beyond the end).
void writePlayerRecord(PlayerFile& pf, int32_t recNo, const PlayerRecord& record);
