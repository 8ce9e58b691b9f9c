// Which bytes of a caller's name are shown and which are acted on. A name is shown to every
// caller on the scoreboard and stored in the player file, so the door (reading it) and the
// sysop's tool (checking the file) keep to this one rule.
#pragma once
#include <cstdint>

namespace host {

// True for a byte a terminal acts on instead of showing, made '?' when a name is read:
//   NUL; ENQ (answer-back); BEL, BS, TAB, LF, VT, FF, CR; SO, SI (character sets); DC1 and DC3
//   (XON/XOFF: flow control on a serial line or modem); CAN, SUB, ESC (sequences); DEL;
//   and the C1 controls that an 8-bit VT terminal (or one reading the bytes as Latin-1) acts
//   on: IND 0x84, NEL 0x85, HTS 0x88, RI 0x8D (cursor and tabs), SS2 0x8E, SS3 0x8F (shifts),
//   DCS 0x90, SOS 0x98, CSI 0x9B, OSC 0x9D, PM 0x9E, APC 0x9F (they begin a sequence or a
//   string that swallows what follows).
// The other bytes below 32 (the card suits, smileys, arrows) and the rest of 0x80-0x9F (C1
// codes such terminals ignore; accented letters on a code page 437 terminal) are glyphs and stay.
bool actsOnTerminal(uint8_t byte);

}  // namespace host
