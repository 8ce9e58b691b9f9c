// Playing the board: new games, the key loop, tagging, the discard test, scoring, completion and
// refilling. BoardKeyLoop is the program's one loop; everything it calls returns to it.
#pragma once
#include <cstdint>

// Resets the score, shuffles, draws the frame and deals 16 cards; cursor on slot 1.
void StartNewGame();
// Draws the frame on a cleared screen and deals 16 cards from the deck as it stands.
void DealBoard();

// Waits for keys and acts on them until the program ends (by an exception: quit, time,
// inactivity, carrier).
[[noreturn]] void BoardKeyLoop();
// The caller's cursor keys, ESC [ A-D or ESC O A-D, as 8, 2, 6 and 4: the key the loop acts on
// for each key read, with `sequence` (0 at first) carrying a sequence over its reads. The
// sequence's other bytes, and a lone ESC, stay what they are; but a terminal's other keys are
// no commands: the numbers and final byte of ESC [ 1 ; 2 D or ESC [ 2 ~, and F1-F4 as
// ESC O P-S, give 0 (nothing), so a function key cannot quit, page or discard.
int16_t BoardKeyOf(int16_t key, int16_t& sequence);
// One key of that loop, after the board message has been taken away.
void ActOnBoardKey(int16_t key);

void MoveCursor(int16_t key);  // "2" down, "8" up, "4" left, "6" right, wrapping
void ToggleTag();
void DiscardTagged();

// What a set of cards makes under the two rules, and how many cards are tagged.
enum class Discard { none, faces, fifteen };
struct Judgement {
    Discard verdict;
    int16_t cards;
};
Judgement JudgeTagged();

int32_t PointsFor(int16_t cards);
void ScoreMatch(int16_t cards);
// Shows the tossed counts; when all but two are tossed, the bonus window, the record and a new
// deal follow. Returns 1 when the game was completed.
int16_t ShowTossedAndTestCompletion();
void RefillTagged();
