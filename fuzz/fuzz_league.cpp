// Any bytes as a league packet from another board, and as the league table: the readers give a
// packet or a table, or a message, and never crash, hang or read past what they were given.
// What they give is held to the bounds the format promises, and a table written back out reads
// as the same table.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "admin/league_bulletin.h"
#include "admin/league_table.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    league::Packet p;
    if (league::parsePacket(bytes, p).empty()) {
        if (p.players.size() > league::kMaxPlayers || p.key.size() != league::kKeyBytes) std::abort();
        for (const league::Player& pl : p.players)
            for (char c : pl.alias)
                if (static_cast<uint8_t>(c) < 32 || c == 127) std::abort();
        league::signatureHolds(p);
    }
    league::Table t;
    if (league::parseTable(bytes, t).empty()) {
        const std::string again = league::writeTable(t);
        league::Table t2;
        if (!league::parseTable(again, t2).empty() || league::writeTable(t2) != again) std::abort();
        // The standings of whatever was read: every text shown is free of control bytes.
        for (const league::Row& r : league::standings(t, 50))
            for (char c : r.alias + r.board)
                if (static_cast<uint8_t>(c) < 32 || c == 127) std::abort();
        league::leagueBulletin(league::standings(t, 50), t.boards.size(), league::Form::ansi, "12-13-2026");
    }
    return 0;
}
