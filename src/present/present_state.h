// The presentation module's two program-wide flags.
#pragma once
#include <cstdint>

extern int16_t musicFlag;        // 1: the caller hears ANSI music
extern int16_t multitaskerFlag;  // 1: running under a multitasker that wants idle time back

// Both flags cleared (the presentation keeps no other record), and the kit's records and
// those below started afresh.
void resetPresentRecords();
