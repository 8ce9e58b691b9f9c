// The interfaces configuration line 5 names. Kept as the configuration's numbers, so a record
// holds them in an int16_t field and any other number reads as the standard port.
#pragma once
#include <cstdint>

namespace lineinterface {
enum Type : int16_t { standard = 0, digiBoard = 1, int14 = 2 };  // STANDARD, DIGIBOARD, INT14/EBIOS
}
