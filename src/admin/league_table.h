// The league table (league.dat in the door directory): the key each board was first seen with
// and each board's newest packet, as taken. Its own file, always replaced whole, so a reader
// never meets half of one and the door's own files are never touched. And the board's own
// identity (league.key, mode 0600): its name, address, signing key and last sequence number.
#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <string_view>

#include "admin/league_packet.h"

namespace league {

inline constexpr const char* kTableFile = "league.dat";
inline constexpr const char* kIdentityFile = "league.key";
inline constexpr const char* kLockFile = "league.lock";
inline constexpr size_t kMaxBoards = 1000;
inline constexpr size_t kMaxTableBytes = 256u << 20;

struct Board {
    std::string key;     // the trusted public key, raw
    std::string packet;  // the newest packet taken, as it came; empty when none yet
    Packet parsed;       // the same, read
};

struct Table {
    std::map<std::string, Board> boards;  // by address
};

// Reads a table; empty on success, else what is wrong with it.
std::string parseTable(std::string_view bytes, Table& out);
std::string writeTable(const Table& t);

struct Identity {
    std::string board, address, secret;  // secret: raw, kSecretBytes
    uint64_t sequence = 0;               // of the last packet written
};
std::string parseIdentity(std::string_view bytes, Identity& out);
std::string writeIdentity(const Identity& id);

// What became of a packet offered to the table.
enum class Outcome { taken, same, refused };
struct Verdict {
    Outcome outcome;
    std::string message;  // one line for the sysop
};
// Takes the packet (already read) into the table, or says why not; a refused packet leaves the
// table as it was. Checks the signature, the key first seen for the board (`own` is this
// board's identity: no other key may speak for its address) and that the sequence moves on.
Verdict offerPacket(Table& t, const Identity& own, const Packet& p, std::string_view bytes);

}  // namespace league
