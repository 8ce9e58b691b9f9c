// The players: finding or adding the caller at start-up, the daily limit on visits, and adding
// finished games to the caller's total in "player.dat".
#pragma once
#include <cstdint>
#include <string>

#include "game/player_file.h"

struct PlayerState {
    PlayerRecord buffer;      // every record read or written passes through it
    std::string playerAlias;  // the name shown on the scoreboard (30-byte field)
    int32_t playerRecNo = 0;  // the caller's record, or where a new one would go
};

// One instance for the whole run; tests start from a fresh one.
extern PlayerState players;
void resetPlayerState();

inline constexpr const char* kLogonFileName = "activity.log";

// Looks the caller (playerName of the main sequence) up under a shared lock. Found: the record
// is in the buffer, its alias in playerAlias and its number in playerRecNo, and true comes
// back. Not found: playerRecNo is one past the last record.
bool LookUpPlayer();

// Start-up: the look-up with the record screen or the new-player dialogue, the visit logged
// and counted, and a caller over the daily limit told so and sent back (LEAVE).
void FindOrAddPlayer();

// Adds a game's points to the caller's record, creating it on the first game. Under an
// exclusive lock the record is found again by name (another node may have added or moved on
// since the look-up), so no node's points are lost and a new player gets one record.
void RecordGame(int32_t gameScore);
