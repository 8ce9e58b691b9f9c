/*
 * Draws the board from the shared game record at fixed screen positions. The slot geometry puts
 * slots 1-16 in a four-by-four grid on the right half, and the cursor arrow, tag markers and
 * cursor lookup all derive their positions from it. The vertical message keeps its length and a
 * shown flag in the game record so that a later key can erase it. RedrawBoard rebuilds the whole
 * screen from the record, while the frame, score and tossed writers also update single parts.
 */
#include "game/board_draw.h"

#include <string>

#include "doorkit/kit.h"
#include "driver/console.h"
#include "game/cards.h"
#include "game/game_state.h"
#include "present/boxes.h"
#include "present/text_helpers.h"

namespace {

constexpr const char* kBoardCredits[3] = {
    "MOSSCARD v1.0",
    "A Card Game Door For Bulletin Boards",
    "Toss Cards Of One Suit That Make 15",
};
constexpr const char* kTitleCredits[4] = {
    "MOSSCARD v1.0",
    "A Card Game Door For Bulletin Boards",
    "Tag Cards Of One Suit That Make 15",
    "Toss 46 Cards For A 100 Point Bonus",
};

// Writes the key letter, a bracket and the rest of the word from column 1; for example 'T' and "ag
// Cards" read as T)ag Cards.
void DrawMenuLine(int16_t row, char key, const std::string& rest) {
    CONGOTOWRITE(row, 1, colour::yellow + std::string(1, key) + colour::cyan + ")" + colour::green + rest);
}
}  // namespace

// Worked: slot 6 gives row 1 + 6 * (5 / 4) = 7 and column 45 + 9 * (5 % 4) = 54, so its arrow sits
// at row 9, column 52.
int16_t SlotTop(int16_t slot) { return static_cast<int16_t>(1 + 6 * ((slot - 1) / 4)); }
int16_t SlotLeft(int16_t slot) { return static_cast<int16_t>(45 + 9 * ((slot - 1) % 4)); }
int16_t SlotCursorRow(int16_t slot) { return static_cast<int16_t>(SlotTop(slot) + 2); }
int16_t SlotCursorCol(int16_t slot) { return static_cast<int16_t>(SlotLeft(slot) - 2); }

// Compares the position with every slot's arrow position in turn; a position that falls between
// slots matches none and gives 0.
int16_t SlotAtCursor(int16_t row, int16_t col) {
    for (int16_t s = 1; s <= GameState::kSlots; ++s)
        if (SlotCursorRow(s) == row && SlotCursorCol(s) == col) return s;
    return 0;
}

void DrawScoreLine(int32_t score) {
    CONGOTOWRITE(10, 1,
                 std::string(colour::cyan) + "Score For This Round " + colour::red + "-" + colour::magenta + "=" +
                     colour::dimMagenta + "> " + colour::white + std::to_string(score));
}

void DrawTossedStatus(int16_t tossed) {
    CONGOTOWRITE(7, 1, std::string(colour::cyan) + "You Have Tossed " + colour::yellow + std::to_string(tossed) + colour::cyan +
                           " Card(s)");
    // Clamped at 0 so that a tossed count above 46 never shows a negative number left.
    const int left = GameState::kToToss - tossed > 0 ? GameState::kToToss - tossed : 0;
    std::string line = colour::yellow + std::to_string(left) + colour::cyan + " Card(s) Left To Toss";
    // Once the count drops to one digit the line is a column shorter: blank the last letter of
    // the longer line it replaces, or the row would read "Tosss".
    if (left < 10) line += ' ';
    CONGOTOWRITE(8, 1, line);
}

// Reads the score and the tossed count from the game record, so it must run after any change to
// them that should appear.
void DrawBoardFrame() {
    for (int16_t r = 1; r <= 23; ++r) CONGOTOWRITE(r, 40, std::string(colour::darkGreyOnMagenta) + "\xDE");
    CONGOTOWRITE(12, 1, colour::darkGreyOnMagenta + std::string(39, '\xDC'));

    DrawScoreLine(game.gameScore);

    DrawMenuLine(4, 'T', "ag Cards");
    DrawMenuLine(5, 'D', "iscard Tagged Cards");
    DrawMenuLine(14, 'N', "ew Game");
    DrawMenuLine(15, 'P', std::string("age ") + colour::white + CLEANFIELD(caller.sysopName));
    DrawMenuLine(16, 'S', "how Scoreboard");
    DrawMenuLine(17, 'H', "elp Screen");
    DrawMenuLine(18, 'Q', "uit Game");

    // The credits box spans rows 19-23, and its three lines are centred within the left 40
    // columns.
    BOXDRAW(19, 1, 23, 40, 3, colour::darkGreyOnGrey);
    for (int16_t i = 0; i < 3; ++i)
        CENTERAT(kBoardCredits[i], static_cast<int16_t>(20 + i), colour::yellowOnGrey, 40);

    DrawTossedStatus(game.tossed);
}

void DrawCursor() { CONGOTOWRITE(game.cursorRow, game.cursorCol, std::string(colour::greenOnBlueBlinking) + "->"); }

void EraseAt(int16_t row, int16_t col) { CONGOTOWRITE(row, col, std::string(colour::black) + "  "); }

// The marker goes on the slot's top row in the arrow's column, so it never overwrites the cursor
// two rows below.
void DrawTagMarker(int16_t slot, int16_t blinking) {
    CONGOTOWRITE(SlotTop(slot), SlotCursorCol(slot),
                 std::string(blinking != 0 ? colour::yellowOnGreenBlinking : colour::yellowOnGreen) + "->");
}

// Example: "SORRY TRY AGAIN" is 15 characters, so it fills rows 6 to 20.
void ShowBoardMessage(std::string_view text, std::string_view colour) {
    for (size_t i = 0; i < text.size(); ++i)
        CONGOTOWRITE(static_cast<int16_t>(6 + i), 42, std::string(colour) + text[i]);
    // The length is kept so that EraseBoardMessage blanks exactly the rows this call wrote.
    game.messageLength = static_cast<int16_t>(text.size());
    game.messageShown = 1;
}

void EraseBoardMessage() {
    for (int16_t r = 6; r <= 5 + game.messageLength; ++r) CONGOTOWRITE(r, 42, std::string(colour::black) + " ");
    game.messageShown = 0;
}

void RedrawBoard() {
    ANSIOUT(colour::grey);
    CLEARSCR();
    game.messageShown = 0;  // the clear took it away
    DrawBoardFrame();
    // Empty slots (card 0) show a back, and tagged slots get a steady marker whatever blinking
    // they had before.
    for (int16_t s = 1; s <= GameState::kSlots; ++s) {
        if (game.slotCard[s] == 0) {
            DrawCardBack(SlotTop(s), SlotLeft(s));
        } else {
            DrawCardFace(game.slotCard[s], SlotTop(s), SlotLeft(s));
        }
        if (game.slotTagged[s] != 0) DrawTagMarker(s, 0);
    }
    game.cursorRow = SlotCursorRow(1);
    game.cursorCol = SlotCursorCol(1);
    DrawCursor();
}

void DrawNoticeWindow(int16_t top, int16_t left, int16_t bottom, int16_t right) {
    FRAMEWIN(top, left, bottom, right, 1, colour::redOnRed, colour::blackOnRed, colour::onRed, 32, 0, "", 1);
}

void DrawTitleCredits() {
    BOXDRAW(9, 20, 14, 60, 3, colour::cyanOnBlue);
    for (int16_t i = 0; i < 4; ++i)
        CENTERAT(kTitleCredits[i], static_cast<int16_t>(10 + i), colour::whiteOnBlue, 80);
}
