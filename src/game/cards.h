// The card model: identities 1-52, suits, ranks, values and faces; the deck; the two pictures.
#pragma once
#include <cstdint>

// Suit codes are the code page 437 glyphs of the suits.
inline constexpr int16_t kHearts = 3, kDiamonds = 4, kClubs = 5, kSpades = 6;

int16_t CardSuit(int32_t card);   // 1-13 hearts, 14-26 diamonds, 27-39 clubs, 40-52 spades
int16_t CardRank(int32_t card);   // 1-13
int16_t CardValue(int32_t card);  // ace 1, two to nine at face value, J 11, Q 12, K 13
char CardFaceChar(int32_t card);  // 'A', '2'-'9', 'J', 'Q', 'K'
// Identity of a rank in a suit (the inverse of the two above).
int32_t CardOf(int16_t rank, int16_t suit);

// Fills the deck 1-52, makes 130 random exchanges, and starts at position 1.
void ShuffleDeck();

// Takes the card at deckPos, putting tens aside for good, and draws its face at (top, left).
// Gives card 0 (nothing drawn) when the deck runs out before a card that is not a ten. deckPos
// is left on the card drawn; the caller moves it on.
void DrawNextCard(int16_t top, int16_t left, int32_t& card, int16_t& value, int16_t& suit);

void DrawCardFace(int32_t card, int16_t top, int16_t left);
void DrawCardBack(int16_t top, int16_t left);
