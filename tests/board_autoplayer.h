// A scripted player for scenario tests and the benchmark: a sysop keyboard that, whenever its
// keys run out, looks at the board and types the keys of the best discard it can see, "N" at a
// standstill, a key for the bonus window, and "Q" once enough games are played.
#pragma once
#include <cstdint>
#include <functional>
#include <vector>

#include "game/board_draw.h"
#include "game/game_state.h"
#include "host/sysop_console.h"

namespace autoplay {

// The largest set of slots that passes the discard test, or none.
inline std::vector<int16_t> FindPassingSet() {
    std::vector<int16_t> best;
    for (int16_t suit = 3; suit <= 6; ++suit) {
        std::vector<int16_t> pips, faces;
        for (int16_t s = 1; s <= GameState::kSlots; ++s) {
            if (game.slotCard[s] == 0 || game.slotSuit[s] != suit) continue;
            (game.slotValue[s] < 10 ? pips : faces).push_back(s);
        }
        std::vector<int16_t> set;
        for (unsigned mask = 1; mask < (1u << pips.size()); ++mask) {
            int total = 0;
            std::vector<int16_t> chosen;
            for (size_t i = 0; i < pips.size(); ++i)
                if (mask & (1u << i)) {
                    total += game.slotValue[pips[i]];
                    chosen.push_back(pips[i]);
                }
            if (total == 15 && chosen.size() > set.size()) set = chosen;
        }
        if (!set.empty()) {
            set.insert(set.end(), faces.begin(), faces.end());  // faces of the suit go along
        } else if (faces.size() == 3) {
            set = faces;  // its jack, queen and king
        }
        if (set.size() > best.size()) best = set;
    }
    return best;
}

struct PlayerConsole final : host::SysopConsole {
    long gamesWanted = 0;
    long gamesPlayed = 0;
    long discards = 0;
    long completions = 0;
    bool quitting = false;
    std::function<void()> atEveryPoll;  // checks a test wants run each time the door polls

    void typeChar(char c) { keys.words.push_back(static_cast<uint8_t>(c)); }

    void pump() override {
        if (atEveryPoll) atEveryPoll();
        if (!keys.empty() || quitting) return;
        if (game.tossed >= GameState::kToToss) {  // the bonus window waits for a key
            ++gamesPlayed;
            ++completions;
            typeChar(' ');
            return;
        }
        if (gamesPlayed >= gamesWanted) {
            quitting = true;
            typeChar('Q');
            return;
        }
        const std::vector<int16_t> set = FindPassingSet();
        if (set.empty()) {
            ++gamesPlayed;
            typeChar('N');
            return;
        }
        int16_t at = SlotAtCursor(game.cursorRow, game.cursorCol);
        for (int16_t s : set) {
            for (int i = 0; i < ((s - 1) / 4 - (at - 1) / 4 + 4) % 4; ++i) typeChar('2');
            for (int i = 0; i < ((s - 1) % 4 - (at - 1) % 4 + 4) % 4; ++i) typeChar('6');
            typeChar('T');
            at = s;
        }
        typeChar('D');
        ++discards;
    }
};

}  // namespace autoplay
