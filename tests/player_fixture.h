// Player-file scenarios: a fresh door in its own empty directory, with a caller by name.
#pragma once
#include <string>

#include "door_fixture.h"
#include "game/mosscard.h"
#include "game/player_file.h"
#include "game/players.h"
#include "scratch_dir.h"

class PlayerTest : public DoorTest {
protected:
    ScratchDir scratch;
    const std::string& dir = scratch.path;

    // The caller as the drop file gives him, and the main sequence's key for him.
    void setCaller(const std::string& name);
    std::string fileBytes(const std::string& name) { return scratch.read(name); }
    void writeFile(const std::string& name, const std::string& bytes) { scratch.write(name, bytes); }
    bool fileExists(const std::string& name) { return scratch.exists(name); }

    // A 74-byte record made by hand: name and alias space-filled, the date, and the four bytes
    // of the total as given (little-endian).
    static std::string recordBytes(const std::string& name, const std::string& alias, const std::string& date,
                                   const std::string& totalBytes);
    // The same with the total as a number.
    static std::string recordBytes(const std::string& name, const std::string& alias, const std::string& date,
                                   int32_t total);
};
