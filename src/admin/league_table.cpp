/*
 * Keeps the league table and a board's identity as text files, and decides which offered packets
 * enter the table. A table is its magic, "trust ADDRESS KEY" lines and "packet SIZE" lines each
 * followed by SIZE raw packet bytes. parseTable re-parses each embedded packet with parsePacket
 * and ties it to an earlier trust line by address and key. offerPacket pins the first key seen for
 * each address, refuses sequences that do not increase, and stores the packet bytes it is given.
 * writeTable emits every trust line before any packet, the order parseTable needs.
 */
#include "admin/league_table.h"

#include <charconv>

namespace league {
namespace {
constexpr std::string_view kTableMagic = "MOSSCARD LEAGUE TABLE 1";
constexpr std::string_view kIdentityMagic = "MOSSCARD LEAGUE KEY 1";

// The next line of `bytes` from `at` (without its LF); false at the end or for a line cut short.
bool nextLine(std::string_view bytes, size_t& at, std::string_view& line) {
    if (at >= bytes.size()) return false;
    const size_t nl = bytes.find('\n', at);
    // Trailing bytes with no LF end the loop; the caller then sees at short of the end.
    if (nl == std::string_view::npos) return false;
    line = bytes.substr(at, nl - at);
    at = nl + 1;
    return true;
}

template <class T>
bool number(std::string_view s, T& out) {
    // Unlike decimal in the packet reader, leading zeros pass here; the empty check refuses a bare
    // field.
    const auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return !s.empty() && ec == std::errc{} && p == s.data() + s.size();
}
}  // namespace

std::string parseTable(std::string_view bytes, Table& out) {
    out = Table{};
    if (bytes.size() > kMaxTableBytes) return "larger than a league table may be (" + std::to_string(kMaxTableBytes) + " bytes)";
    size_t at = 0;
    std::string_view line, rest;
    if (!nextLine(bytes, at, line) || line != kTableMagic) return "not a league table of this version";
    while (nextLine(bytes, at, line)) {
        if (splitField(line, "trust", rest)) {
            const size_t sp = rest.find(' ');
            std::string key;
            if (sp == std::string_view::npos || !validAddress(rest.substr(0, sp)) || !fromHex(rest.substr(sp + 1), kKeyBytes, key))
                return "a trust line is not \"trust ADDRESS KEY\"";
            if (out.boards.size() >= kMaxBoards) return "more than " + std::to_string(kMaxBoards) + " boards";
            // emplace leaves the map unchanged and returns false in .second when the address is
            // already present.
            if (!out.boards.emplace(std::string(rest.substr(0, sp)), Board{key, "", {}}).second)
                return "board " + std::string(rest.substr(0, sp)) + " is trusted twice";
        } else if (splitField(line, "packet", rest)) {
            size_t size = 0;
            // After nextLine, at is at most bytes.size(), so the subtraction cannot wrap. A SIZE
            // of 10 with 9 bytes left is cut short.
            if (!number(rest, size) || size > kMaxPacketBytes || size > bytes.size() - at) return "a packet is cut short";
            const std::string_view raw = bytes.substr(at, size);
            at += size;
            Packet p;
            const std::string err = parsePacket(raw, p);
            if (!err.empty()) return "a packet in it: " + err;
            const auto b = out.boards.find(p.address);
            // A packet is accepted only after a trust line for its address with the same key, and
            // only once per board.
            if (b == out.boards.end() || b->second.key != p.key || !b->second.packet.empty())
                return "the packet of " + p.address + " does not match the key trusted for it";
            b->second.packet.assign(raw);
            b->second.parsed = std::move(p);
        } else {
            return "an unknown line";
        }
    }
    // Reached when nextLine stopped on a final line with no LF.
    if (at != bytes.size()) return "cut short: the last line is not whole";
    return "";
}

std::string writeTable(const Table& t) {
    size_t size = 64;
    for (const auto& [address, b] : t.boards) size += address.size() + b.packet.size() + 100;
    std::string out;
    out.reserve(size);
    out += kTableMagic;
    out += '\n';
    // All trust lines are written first, so a reread finds each board's key before its packet.
    for (const auto& [address, b] : t.boards) out += "trust " + address + " " + toHex(b.key) + "\n";
    for (const auto& [address, b] : t.boards) {
        // A board trusted but never sent a packet gets only its trust line.
        if (b.packet.empty()) continue;
        out += "packet " + std::to_string(b.packet.size()) + "\n";
        out += b.packet;
    }
    return out;
}

std::string parseIdentity(std::string_view bytes, Identity& out) {
    out = Identity{};
    if (bytes.size() > 4096) return "too large to be a board's identity";
    size_t at = 0;
    std::string_view line, rest;
    if (!nextLine(bytes, at, line) || line != kIdentityMagic) return "not a league identity of this version";
    size_t chars = 0;
    // An empty board name is refused here too.
    if (!nextLine(bytes, at, line) || !splitField(line, "board", rest) || !safeUtf8(rest, kMaxBoardChars, out.board, chars) || chars == 0)
        return "no board name";
    if (!nextLine(bytes, at, line) || !splitField(line, "address", rest) || !validAddress(rest)) return "no board address";
    out.address = rest;
    if (!nextLine(bytes, at, line) || !splitField(line, "sequence", rest) || !number(rest, out.sequence)) return "no sequence number";
    if (!nextLine(bytes, at, line) || !splitField(line, "secret", rest) || !fromHex(rest, kSecretBytes, out.secret)) return "no secret key";
    // Any text after the secret line is refused.
    if (at != bytes.size()) return "more than an identity holds";
    return "";
}

std::string writeIdentity(const Identity& id) {
    return std::string(kIdentityMagic) + "\nboard " + id.board + "\naddress " + id.address + "\nsequence " +
           std::to_string(id.sequence) + "\nsecret " + toHex(id.secret) + "\n";
}

Verdict offerPacket(Table& t, const Identity& own, const Packet& p, std::string_view bytes) {
    const std::string who = "\"" + p.board + "\" (" + p.address + ")";
    // Checks run in order: signature, own address, pinned key, capacity, then sequence. Only a
    // packet passing all of them changes t.
    if (!signatureHolds(p)) return {Outcome::refused, who + ": the signature does not match the packet; refused (forged or damaged)"};
    // Another board's packet may not take this board's address under any key but this board's own.
    if (p.address == own.address && p.key != publicOf(own.secret))
        return {Outcome::refused, who + ": claims this board's own address under another key; refused"};
    auto it = t.boards.find(p.address);
    // The first key taken for an address stays until trust replaces it; any other key is refused.
    if (it != t.boards.end() && it->second.key != p.key)
        return {Outcome::refused, who + ": signed by key " + toHex(p.key).substr(0, 16) + "..., not the key " +
                                      toHex(it->second.key).substr(0, 16) + "... first seen for this board; refused "
                                      "(mosscard-admin league trust " + p.address + " KEY takes a new key)"};
    const bool first = it == t.boards.end();
    // The limit applies only to new boards; a known board may always be updated.
    if (first && t.boards.size() >= kMaxBoards)
        return {Outcome::refused, who + ": the league table holds " + std::to_string(kMaxBoards) + " boards already; refused"};
    if (!first && !it->second.packet.empty()) {
        const Packet& old = it->second.parsed;
        // With a stored sequence of 5, the same bytes again are "same", different bytes with
        // sequence 5 or lower are refused, and 6 is taken.
        if (p.sequence == old.sequence && bytes == it->second.packet)
            return {Outcome::same, who + ": packet " + std::to_string(p.sequence) + " is already in the table"};
        if (p.sequence <= old.sequence)
            return {Outcome::refused, who + ": packet " + std::to_string(p.sequence) + " is not newer than packet " +
                                          std::to_string(old.sequence) + " already taken; refused (replayed or out of date)"};
    }
    // operator[] creates the entry for a first packet and reuses it otherwise.
    Board& b = t.boards[p.address];
    b.key = p.key;
    b.packet.assign(bytes);
    b.parsed = p;
    return {Outcome::taken, who + ": " + std::to_string(p.players.size()) + " players of " + p.date + " taken (packet " +
                                std::to_string(p.sequence) + (first ? "; its key is trusted from now on: " + toHex(p.key) + ")" : ")")};
}

}  // namespace league
