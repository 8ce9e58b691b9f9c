// The sysop's keyboard, the local cursor and direct writes into the video page.
#pragma once
#include <cstdint>
#include <string_view>

#include "driver/sysop_keys.h"

void SCRCLEAR();     // rows 1-23, cursor home
void SCRCLEARALL();  // all 25 rows, cursor home
void BREAKOFF();     // Ctrl-C and Ctrl-Break no longer end the program
uint16_t CURGET();   // row x 256 + column, 0-based
void CURSET(uint16_t position);
void CURSHOW(int16_t flag);
void VIDWRITE(std::string_view text);  // glyphs from the cursor rightwards, attributes kept
void VIDFILL(int top, int bottom, uint8_t attr);  // blank rows in one attribute (status lines)
void LOCALBELL();     // the PC speaker's beep: the sysop's terminal bell
int16_t KEYREAD();   // character code, or 256 + scan code; waits for a key
uint16_t KEYPEEK();  // scan code x 256 + character code of the waiting key, 0 when none
