/*
 * Treats cards as identities 1-52, thirteen to a suit in the order hearts, diamonds, clubs and
 * spades, and derives suit, rank and face from the identity alone. The deck is an array in the
 * game record that deckPos walks through. ShuffleDeck must run before DrawNextCard, which skips
 * tens and leaves advancing deckPos to its caller.
 */
#include "game/cards.h"

#include <string>

#include "doorkit/kit.h"
#include "driver/console.h"
#include "game/game_state.h"

namespace {
constexpr int kExchanges = 130;
constexpr const char* kRedFace = colour::redOnGreyFace;
constexpr const char* kBlackFace = colour::blackOnGreyFace;
constexpr const char* kBackFrame = colour::blackOnGrey;
const std::string kBars(5, '\xC4');
}  // namespace

// Worked: card 27 gives suit 3 + 26 / 13 = 5 (clubs) and rank 27 - 13 * 2 = 1, an ace; CardOf(1,
// 5) gives 27 back.
int16_t CardSuit(int32_t card) { return static_cast<int16_t>(kHearts + (card - 1) / 13); }

int16_t CardRank(int32_t card) { return static_cast<int16_t>(card - 13 * (CardSuit(card) - kHearts)); }

int16_t CardValue(int32_t card) { return CardRank(card); }

char CardFaceChar(int32_t card) {
    const int16_t rank = CardRank(card);
    switch (rank) {
    case 1: return 'A';
    case 11: return 'J';
    case 12: return 'Q';
    case 13: return 'K';
    default: return static_cast<char>('0' + rank);  // a ten never reaches the board
    }
}

int32_t CardOf(int16_t rank, int16_t suit) { return 13 * (suit - kHearts) + rank; }

void ShuffleDeck() {
    for (int i = 1; i <= GameState::kDeckSize; ++i) game.deck[i] = i;
    // Swaps two random positions 130 times; a draw that picks the same position twice changes
    // nothing.
    for (int n = 0; n < kExchanges; ++n) {
        const int16_t a = GETRAND(1, 52);
        const int16_t b = GETRAND(1, 52);
        std::swap(game.deck[a], game.deck[b]);
    }
    game.deckPos = 1;
}

// Example: if position 5 holds a ten and position 6 a seven, deckPos moves to 6 and stays there.
// When the deck runs out, value and suit are left untouched.
void DrawNextCard(int16_t top, int16_t left, int32_t& card, int16_t& value, int16_t& suit) {
    for (;;) {
        if (game.deckPos > GameState::kDeckSize) {
            card = 0;
            return;
        }
        card = game.deck[game.deckPos];
        if (CardRank(card) != 10) break;
        ++game.deckPos;  // tens are put aside for good
    }
    value = CardValue(card);
    suit = CardSuit(card);
    DrawCardFace(card, top, left);
}

// Identities up to 26 (hearts and diamonds) take the red face colour and the rest take black; the
// face letter appears at top left and bottom right.
void DrawCardFace(int32_t card, int16_t top, int16_t left) {
    const char face = CardFaceChar(card);
    const char suit = static_cast<char>(CardSuit(card));
    // The colour goes out once; the other lines are drawn in the colour still in effect.
    CONGOTOWRITE(top, left, (card <= 26 ? kRedFace : kBlackFace) + ("\xDA" + kBars + "\xBF"));
    CONGOTOWRITE(static_cast<int16_t>(top + 1), left, std::string("\xB3") + face + "    \xB3");
    CONGOTOWRITE(static_cast<int16_t>(top + 2), left, std::string("\xB3  ") + suit + "  \xB3");
    CONGOTOWRITE(static_cast<int16_t>(top + 3), left, std::string("\xB3    ") + face + "\xB3");
    CONGOTOWRITE(static_cast<int16_t>(top + 4), left, "\xC0" + kBars + "\xD9");
}

// The middle row has its own colour, and each patterned row switches back to the frame colour
// before its right edge.
void DrawCardBack(int16_t top, int16_t left) {
    const std::string pattern = std::string("\xB3") + colour::dimBlueOnGrey + std::string(5, '\xE8') +
                                kBackFrame + "\xB3";
    CONGOTOWRITE(top, left, kBackFrame + ("\xDA" + kBars + "\xBF"));
    CONGOTOWRITE(static_cast<int16_t>(top + 1), left, pattern);
    CONGOTOWRITE(static_cast<int16_t>(top + 2), left,
                 std::string("\xB3") + colour::dimRedOnGrey + std::string(5, '\x15') + kBackFrame + "\xB3");
    CONGOTOWRITE(static_cast<int16_t>(top + 3), left, pattern);
    CONGOTOWRITE(static_cast<int16_t>(top + 4), left, "\xC0" + kBars + "\xD9");
}
