/*
 * Keeps the players in player.dat as fixed 74-byte records at offset (n−1)·74, with encode and
 * decode fixing the byte layout. A caller opens the file, locks it (shared to read, exclusive to
 * write), reads, finds or writes records, then unlocks and closes it. lockPlayerFile reopens the
 * file by its saved path and flags when the locked file is no longer the one named there. Reads
 * past the end come back as zero bytes, findPlayerRecord scans the file in chunks, and
 * cutTornRecord moves a partial last record into a side file before records are added. Every
 * failure goes through fail or failErrno.
 */
#include "game/player_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cerrno>
#include <cstring>
#include <limits>
#include <vector>

#include "doorkit/failure.h"
#include "doorkit/shared_files.h"
#include "host/ascii_text.h"
#include "host/door_files.h"
#include "host/name_bytes.h"

namespace {
// Records read at a time while scanning: large reads, bounded memory.
constexpr int32_t kScanChunk = 1024;

// Computed in off_t so large record numbers cannot overflow: record 1 is at byte 0 and record 3 at
// byte 148.
off_t recordOffset(int32_t recNo) { return static_cast<off_t>(recNo - 1) * static_cast<off_t>(kPlayerRecordSize); }

// Only the lower bound is enforced; numbers below 1 end in the badRecord failure.
void checkRecNo(int32_t recNo) {
    if (recNo < 1) fail(failure::badRecord);
}
}  // namespace

// Bytes 0–29 hold the name, 30–59 the alias, 60–69 the date and 70–73 the score, low byte first
// whatever the machine's byte order; 300 is stored as 2C 01 00 00.
void encodePlayerRecord(const PlayerRecord& record, char* out) {
    std::memcpy(out, record.name, 30);
    std::memcpy(out + 30, record.alias, 30);
    std::memcpy(out + 60, record.lastPlayed, 10);
    const uint32_t v = static_cast<uint32_t>(record.totalScore);
    for (int i = 0; i < 4; ++i) out[70 + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

PlayerRecord decodePlayerRecord(const char* bytes) {
    PlayerRecord r;
    std::memcpy(r.name, bytes, 30);
    std::memcpy(r.alias, bytes + 30, 30);
    std::memcpy(r.lastPlayed, bytes + 60, 10);
    uint32_t v = 0;
    // Each byte is taken as unsigned before shifting so bytes of 0x80 and above are not
    // sign-extended; FF FF FF FF decodes back to -1.
    for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(static_cast<uint8_t>(bytes[70 + i])) << (8 * i);
    r.totalScore = static_cast<int32_t>(v);
    return r;
}

// "Ann" at width 5 becomes "Ann  "; "Annabel" becomes "Annab".
std::string spaceFilled(std::string_view text, size_t width) {
    std::string s(text.substr(0, std::min(text.size(), width)));
    s.resize(width, ' ');
    return s;
}

namespace {
// A field of all zero bytes or all spaces fails, so unwritten and blank records are never players.
bool isPlayerName(std::string_view name) {
    return name.find('\0') == std::string_view::npos && name.find_first_not_of(' ') != std::string_view::npos;
}

// A stored name as the door reads a caller's name today, compared with the name read: letter
// case aside, and every byte a terminal acts on taken as the '?' it is now read as. A player
// stored before a byte joined that set (an 0x90 in a name read from an older drop file) is
// still found.
bool sameNameAsRead(std::string_view stored, std::string_view read) {
    // Names of different lengths never match. A stored byte that now reads as a mark compares as
    // '?', and other bytes compare without letter case.
    if (stored.size() != read.size()) return false;
    for (size_t i = 0; i < stored.size(); ++i) {
        const char c = readsAsMark(static_cast<uint8_t>(stored[i])) ? '?' : stored[i];
        if (host::asciiUpper(c) != host::asciiUpper(read[i])) return false;
    }
    return true;
}
}  // namespace

// NUL is excluded so the zero bytes of an unwritten record never count as a '?'.
bool readsAsMark(uint8_t stored) { return host::actsOnTerminal(stored) && stored != 0; }

bool holdsPlayer(const PlayerRecord& record) { return isPlayerName(std::string_view(record.name, 30)); }

// Summed in 64 bits and then clamped: INT32_MAX − 5 plus 10 gives INT32_MAX.
int32_t addToTotal(int32_t total, int32_t points) {
    const int64_t sum = static_cast<int64_t>(total) + points;
    if (sum > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
    if (sum < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(sum);
}

void openPlayerFile(PlayerFile& pf) {
    pf.path = host::resolvePath(kPlayerFileName);
    // The flags are kept so that a reopen after a replacement opens the file the same way.
    pf.openFlags = O_RDWR | O_CREAT;
    // By the path just resolved, as it is opened again after a replacement.
    if (const int err = host::openRegularFile(pf.path, pf.openFlags, pf.file)) failErrno(err, kPlayerFileName);
}

void lockPlayerFile(PlayerFile& pf, bool exclusive) {
    for (;;) {
        lockSharedFile(pf.file, exclusive, kPlayerFileName);
        // The lock is kept when there is no path to compare with, when a listing already begun
        // takes another shared lock, or when the descriptor is still the file the path names.
        // Otherwise the file was replaced while this node waited, so it is reopened and locked
        // again. An exclusive lock clears `listing`, so the next shared lock checks the name
        // again.
        if (pf.path.empty() || (!exclusive && pf.listing) || host::stillNamed(pf.file.fd, pf.path.c_str())) {
            pf.listing = !exclusive;
            return;
        }
        if (const int err = pf.file.close()) failErrno(err, kPlayerFileName);
        if (const int err = host::openRegularFile(pf.path, pf.openFlags, pf.file)) failErrno(err, kPlayerFileName);
    }
}

void unlockPlayerFile(PlayerFile& pf) {
    if (const int err = host::unlockWholeFile(pf.file.fd)) failErrno(err, kPlayerFileName);
}

void closePlayerFile(PlayerFile& pf) {
    if (const int err = pf.file.close()) failErrno(err, kPlayerFileName);
}

int64_t playerFileSize(PlayerFile& pf) {
    off_t size = 0;
    if (const int why = host::fileSize(pf.file.fd, size); why != 0) failErrno(why, kPlayerFileName);
    return size;
}

int32_t playerRecordCount(PlayerFile& pf) {
    const int64_t size = playerFileSize(pf);
    // Rounds up so a torn tail counts as a record: 150 bytes give 3. The cap keeps count + 1, the
    // next record's number, within 32 bits.
    const off_t records = (size + static_cast<off_t>(kPlayerRecordSize) - 1) / static_cast<off_t>(kPlayerRecordSize);
    if (records > INT32_MAX - 1) fail(failure::badRecord);
    return static_cast<int32_t>(records);
}

int32_t readPlayerRecords(PlayerFile& pf, int32_t first, int32_t count, char* out) {
    checkRecNo(first);
    const size_t len = static_cast<size_t>(count) * kPlayerRecordSize;
    size_t n = 0;
    if (const int why = host::readAt(pf.file.fd, out, len, recordOffset(first), n); why != 0)
        failErrno(why, kPlayerFileName);
    // A short read zero-fills the rest and counts a partial record as held: 80 bytes read gives 2,
    // one whole record and 6 bytes of the next.
    const size_t got = std::min(n, len);
    std::memset(out + got, 0, len - got);
    return static_cast<int32_t>((got + kPlayerRecordSize - 1) / kPlayerRecordSize);
}

PlayerRecord readPlayerRecord(PlayerFile& pf, int32_t recNo) {
    char bytes[kPlayerRecordSize];
    readPlayerRecords(pf, recNo, 1, bytes);
    return decodePlayerRecord(bytes);
}

int32_t findPlayerRecord(PlayerFile& pf, std::string_view name, PlayerRecord& found) {
    const std::string_view wanted = host::trimBlanks(name);
    // Only a name read with a '?' can match a stored byte that now reads as one; every other
    // look-up compares letter case alone, the quick way, over a hundred thousand records.
    const bool readWithMark = wanted.find('?') != std::string_view::npos;
    std::vector<char> chunk(static_cast<size_t>(kScanChunk) * kPlayerRecordSize);
    int32_t otherCase = 0;
    // Chunks start at records 1, 1025, 2049 and so on; one buffer is reused for the whole scan.
    for (int32_t first = 1;; first += kScanChunk) {
        const int32_t held = readPlayerRecords(pf, first, kScanChunk, chunk.data());
        for (int32_t i = 0; i < held; ++i) {
            const char* bytes = chunk.data() + static_cast<size_t>(i) * kPlayerRecordSize;
            const std::string_view name(bytes, 30);
            const std::string_view trimmed = host::trimBlanks(name);
            // The length first: it rules out nearly every record in either letter case.
            if (trimmed.size() != wanted.size()) continue;
            // Then the letters, which rule out the rest; an exact match has the same letters.
            if (!(readWithMark ? sameNameAsRead(trimmed, wanted) : host::equalsIgnoringAsciiCase(trimmed, wanted)))
                continue;
            const bool exact = trimmed == wanted;
            // After the first case-blind match, later ones are skipped, but an exact match is
            // still sought to the end and replaces `found`.
            if (!exact && otherCase != 0) continue;
            // Comes after the cheaper tests; it rejects torn and blank records, including a blank
            // name that would otherwise match an empty `wanted`.
            if (!isPlayerName(name)) continue;
            found = decodePlayerRecord(bytes);
            if (exact) return first + i;
            otherCase = first + i;
        }
        // A short chunk is the end of the file. No exact match was found, so the result is the
        // first case-blind match, or 0 when there is none.
        if (held < kScanChunk) return otherCase;
    }
}

std::string cutTornRecord(PlayerFile& pf, const host::LocalTime& today) {
    const int64_t size = playerFileSize(pf);
    // Rounds down to whole records: a size of 150 gives 148, leaving 2 torn bytes to move.
    const int64_t whole = size - size % static_cast<int64_t>(kPlayerRecordSize);
    if (whole == size) return {};
    std::vector<char> torn(static_cast<size_t>(size - whole));
    size_t n = 0;
    if (const int why = host::readAt(pf.file.fd, torn.data(), torn.size(), whole, n); why != 0)
        failErrno(why, kPlayerFileName);
    // Fewer bytes may come back than the size promised; only those are copied.
    torn.resize(std::min(torn.size(), n));
    struct stat like{};
    // The side copy takes the player file's read and write permission bits.
    if (fstat(pf.file.fd, &like) != 0) failErrno(errno, kPlayerFileName);
    char date[16];
    // The modulos keep each field within its width, so the date always fits the buffer.
    std::snprintf(date, sizeof date, "%04d-%02d-%02d", today.year % 10000, today.month % 100, today.day % 100);
    const std::string base = pf.path + "." + date + ".torn";
    // O_EXCL skips a name already taken and tries the next suffix, up to ".999"; after that the
    // function fails with EEXIST.
    for (int k = 1; k < 1000; ++k) {
        const std::string name = k == 1 ? base : base + "." + std::to_string(k);
        host::OpenFile copy(open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, like.st_mode & 0666));
        if (copy.fd < 0 && errno == EEXIST) continue;
        if (copy.fd < 0) failErrno(errno, name);
        // The copy is written and synced before player.dat is cut, so the torn bytes survive a
        // crash between the two. On any error the copy is removed and player.dat is left uncut.
        int err = host::writeAt(copy.fd, torn.data(), torn.size(), 0);
        if (err == 0 && fsync(copy.fd) != 0) err = errno;
        if (err == 0) err = copy.close();
        if (err != 0) {
            unlink(name.c_str());
            failErrno(err, name);
        }
        if (ftruncate(pf.file.fd, whole) != 0) failErrno(errno, kPlayerFileName);
        return std::string(kPlayerFileName) + ": the last " + std::to_string(torn.size()) + " bytes (from byte " +
               std::to_string(whole) + ") were a record cut short; kept as " + name + " and cut off";
    }
    failErrno(EEXIST, base);
}

// The whole record goes out in a single writeAt at its offset, so another reader holding the lock
// sees either the old record or the new one.
void writePlayerRecord(PlayerFile& pf, int32_t recNo, const PlayerRecord& record) {
    checkRecNo(recNo);
    char bytes[kPlayerRecordSize];
    encodePlayerRecord(record, bytes);
    if (const int err = host::writeAt(pf.file.fd, bytes, sizeof bytes, recordOffset(recNo))) failErrno(err, kPlayerFileName);
}
