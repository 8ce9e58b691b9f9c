// Centred text helpers of the presentation module.
#pragma once
#include <string>

// Trims the text and centres it in an 80-column line (always exactly 80 characters).
void CENTERPAD(std::string& text);
