// The one road to both screens: the local page (rows 1-23 only) and then the caller.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "driver/local_page.h"

void CONSETLOCAL(int16_t* localModeRef);
void CONWRITE(std::string_view text);
void CONGOTO(int16_t row, int16_t column);
void CONGOTOWRITE(int16_t row, int16_t column, std::string_view text);
