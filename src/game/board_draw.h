// The board on the screen: slot geometry, frame and menu, status lines, cursor and markers,
// the vertical message, the full redraw; and the red notice window the game's panels share.
#pragma once
#include <cstdint>
#include <string_view>

// Slot s (1-16): four rows of four, slots 1-4 on top.
int16_t SlotTop(int16_t slot);         // 1, 7, 13, 19
int16_t SlotLeft(int16_t slot);        // 45, 54, 63, 72
int16_t SlotCursorRow(int16_t slot);   // the arrow sits two rows down, two columns left
int16_t SlotCursorCol(int16_t slot);
// The slot whose arrow position is (row, col); 0 when none is.
int16_t SlotAtCursor(int16_t row, int16_t col);

void DrawBoardFrame();
void DrawScoreLine(int32_t score);
void DrawTossedStatus(int16_t tossed);
void DrawCursor();                       // at (cursorRow, cursorCol) of the game state
void EraseAt(int16_t row, int16_t col);  // two blanks: an arrow or a marker gone
void DrawTagMarker(int16_t slot, int16_t blinking);

// The text down column 42, one character per row from row 6.
void ShowBoardMessage(std::string_view text, std::string_view colour);
void EraseBoardMessage();

// The whole board from the game state, cursor on slot 1. Returns to the key loop.
void RedrawBoard();

// The raised red window of the bonus, page and quit notices.
void DrawNoticeWindow(int16_t top, int16_t left, int16_t bottom, int16_t right);

// The credits panel of the title screen (box and four centred lines).
void DrawTitleCredits();
