// The terminal questions: ANSI colour and ANSI music, and the one road music takes.
#pragma once
#include <cstdint>
#include <string_view>

// The test tune MUSICASK plays.
inline constexpr const char* kTestTune = "MBT180o2P2P8L8GGGL2E-P24P8L8FFFL2D";

// Asks a caller whose drop file said no ANSI whether his terminal shows it, at (row, column).
// Yes sets ansiMode; No tells him the door needs it and leaves; "?" shows "ansi.hlp" first.
void ANSIASK(int16_t row, int16_t column);

// Plays the test tune over a music staff and asks whether it was heard; sets musicFlag.
// The question stands two rows below `row`.
void MUSICASK(int16_t row, int16_t column);

// A music-macro string, while musicFlag is 1: to the caller as ESC "[" string 0x0E (in capitals);
// in local play, one bell on the sysop's terminal.
void PLAYMUSIC(std::string_view music);
