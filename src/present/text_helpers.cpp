#include "present/text_helpers.h"

void CENTERPAD(std::string& text) {
    const size_t first = text.find_first_not_of(' ');
    const size_t last = text.find_last_not_of(' ');
    const std::string trimmed = first == std::string::npos ? "" : text.substr(first, last - first + 1);
    int n = 80 - static_cast<int>(trimmed.size());
    if (n > 0) n /= 2;
    if (n < 0) n = 0;
    text = (std::string(n, ' ') + trimmed + std::string(80, ' ')).substr(0, 80);
}
