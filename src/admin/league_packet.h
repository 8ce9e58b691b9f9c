// The league packet: one board's players as a signed text file that other boards import. The
// layout is in docs/league-packet.md; this file reads and writes it, and signs and checks it
// with libsodium's Ed25519.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace league {

inline constexpr const char* kMagic = "MOSSCARD LEAGUE 1";
// The bounds every reader holds to, so a packet from anywhere costs a known amount of memory.
inline constexpr size_t kMaxPacketBytes = 1 << 20;
inline constexpr size_t kMaxPlayers = 10000;
inline constexpr size_t kMaxLineBytes = 512;
inline constexpr size_t kMaxNameChars = 30;   // an alias, as the player file keeps it
inline constexpr size_t kMaxBoardChars = 40;  // a board's name
inline constexpr size_t kMaxAddressBytes = 40;
inline constexpr size_t kKeyBytes = 32;        // an Ed25519 public key
inline constexpr size_t kSecretBytes = 64;     // an Ed25519 secret key (seed and public key)
inline constexpr size_t kSignatureBytes = 64;

struct Player {
    std::string alias;  // UTF-8, every control or format character already made '?'
    int32_t total = 0;
    std::string lastPlayed;  // YYYY-MM-DD, or empty when the board's record held no date
};

struct Packet {
    std::string board;    // UTF-8, made safe as an alias is
    std::string address;  // zone:net/node[.point][@domain]
    std::string key;      // kKeyBytes raw bytes
    uint64_t sequence = 0;
    std::string date;     // YYYY-MM-DD, the day it was written
    std::vector<Player> players;
    std::string signedPart;  // the bytes the signature covers
    std::string signature;   // kSignatureBytes raw bytes
};

// libsodium started once; false when it cannot be (then nothing can be signed or checked).
bool cryptoReady();

// Reads a packet. Empty on success, else what is wrong with it, for a sysop to read. The
// signature is not checked here (signatureHolds does).
std::string parsePacket(std::string_view bytes, Packet& out);
// True when the packet's signature is its key's over its signed part.
bool signatureHolds(const Packet& p);
// The packet's bytes, signed with `secret` (whose public half must be p.key). The names must
// already be valid UTF-8 without control characters.
std::string writePacket(const Packet& p, const std::string& secret);

// A new key pair: the public key and the secret key, raw.
void newKeyPair(std::string& publicKey, std::string& secretKey);
// The public half of a secret key.
std::string publicOf(const std::string& secretKey);

// A board address as sysops write it: zone:net/node, an optional .point, an optional @domain.
bool validAddress(std::string_view a);
// Hex, and back (false for anything but 2 * size hex digits).
std::string toHex(std::string_view raw);
bool fromHex(std::string_view hex, size_t size, std::string& raw);
// UTF-8 text made safe for any terminal or page: each control or format character (C0, DEL,
// C1, the bidirectional overrides) becomes '?'. False for text that is not valid UTF-8 or
// that has more than maxChars characters; `chars` is how many it has.
bool safeUtf8(std::string_view in, size_t maxChars, std::string& out, size_t& chars);
// A line of the league's files, "WORD rest": true with `rest` when it begins with `word` and a space.
bool splitField(std::string_view line, std::string_view word, std::string_view& rest);

}  // namespace league
