// Waiting for keys and reading a coloured input field.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

// Reads a line into `field` (its length on entry is the width) in `colour`: capitals, echo,
// backspace, Enter to finish. The field comes back cleaned of trailing blanks.
void GETFIELD(std::string& field, std::string_view colour);

// Waits for one key from the caller or the sysop, with the inactivity and time checks running;
// stores the code in `key` and returns it. -2 is a sysop status-line key (no answer).
int16_t WAITKEY(int16_t& key);

// Gives up the rest of the time slice when running under a multitasker; else nothing.
void DVPAUSE();
