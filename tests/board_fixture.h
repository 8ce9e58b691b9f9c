// Board scenarios: a fresh door and a fresh game, ANSI on, a player called TESTER whose games
// are recorded in an empty directory of the test's own, and ways to lay out cards by hand.
#pragma once
#include <initializer_list>
#include <string>

#include "door_fixture.h"
#include "scratch_dir.h"
#include "game/mosscard.h"
#include "game/players.h"
#include "host/door_files.h"
#include "game/board_draw.h"
#include "game/board_play.h"
#include "game/cards.h"
#include "game/game_state.h"

class BoardTest : public DoorTest {
protected:
    ScratchDir scratch;
    const std::string& dir = scratch.path;

    void SetUp() override {
        DoorTest::SetUp();
        mainState.playerName = "TESTER";
        mainState.playerName.resize(30, ' ');
        caller.userName = "TESTER";
        caller.ansiMode = 1;
        caller.minutesAllowed = 60;
        caller.pageLength = 22;  // as every drop file sets it
        SEEDRAND("board tests");
    }

    // The player's total in the player file; -1 when he has no record.
    static int32_t recordedTotal() { return LookUpPlayer() ? players.buffer.totalScore : -1; }

    static int32_t card(int16_t rank, int16_t suit) { return CardOf(rank, suit); }

    // Puts cards into slots 1, 2, ... (0 leaves a slot empty) without drawing them.
    static void placeCards(std::initializer_list<int32_t> cards) {
        int16_t s = 1;
        for (int32_t c : cards) {
            game.slotCard[s] = static_cast<int16_t>(c);
            if (c != 0) {
                game.slotValue[s] = CardValue(c);
                game.slotSuit[s] = CardSuit(c);
            }
            ++s;
        }
    }

    // The deck from position `from` on holds these cards.
    static void stackDeck(int16_t from, std::initializer_list<int32_t> cards) {
        int16_t p = from;
        for (int32_t c : cards) game.deck[p++] = c;
        game.deckPos = from;
    }

    std::string cells(int r, int c, int n) { return row(r).substr(c - 1, n); }
    uint8_t attr(int r, int c) { return screen().cells[r - 1][c - 1].attr; }
    // The five rows of a slot's picture, joined by '|'.
    std::string slotPicture(int16_t slot) {
        std::string out;
        for (int i = 0; i < 5; ++i) {
            if (i > 0) out += '|';
            out += cells(SlotTop(slot) + i, SlotLeft(slot), 7);
        }
        return out;
    }
    std::string column42(int fromRow, int count) {
        std::string out;
        for (int r = fromRow; r < fromRow + count; ++r) out += cells(r, 42, 1);
        return out;
    }
};
