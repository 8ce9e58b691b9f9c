// The presentation's records, and the one reset that starts them all afresh:
//
//   musicFlag        present_state.cpp   1: the caller hears ANSI music
//   multitaskerFlag  present_state.cpp   1: running under a multitasker that wants idle time back
//   gScreenFile      screen_library.cpp  the node's screen file this run made, to be removed
//
// A record added to this layer is listed here and reset in resetPresentRecords.
#pragma once
#include <cstdint>

extern int16_t musicFlag;
extern int16_t multitaskerFlag;

// All of the above afresh, and the kit's records and those below.
void resetPresentRecords();
