// The game in progress: deck, board, score and cursor. One instance for the whole run; tests
// start each scenario from a fresh one. Tables are indexed from 1, as slots and deck positions
// are counted.
#pragma once
#include <cstdint>

struct GameState {
    static constexpr int kSlots = 16;
    static constexpr int kDeckSize = 52;
    static constexpr int16_t kToToss = 46;   // of the 48 cards left once the tens are put aside
    static constexpr int32_t kBonus = 100;

    int32_t gameScore = 0;
    int32_t bonus = 0;  // 100 once the game is completed
    int16_t tossed = 0;

    int32_t deck[kDeckSize + 1] = {};  // card identities at positions 1-52
    int16_t deckPos = 1;               // next position to take; above 52 the deck is exhausted

    int16_t slotCard[kSlots + 1] = {};  // 0: the slot holds no card
    int16_t slotValue[kSlots + 1] = {};  // of the card last placed there, kept when it empties
    int16_t slotSuit[kSlots + 1] = {};
    int16_t slotTagged[kSlots + 1] = {};

    int16_t cursorRow = 3, cursorCol = 43;

    int16_t messageShown = 0;   // the vertical board message is on the screen
    int16_t messageLength = 0;
};

inline GameState game;

inline void resetGameState() { game = GameState{}; }
