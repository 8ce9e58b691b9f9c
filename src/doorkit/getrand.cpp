#include "doorkit/kit.h"

int16_t GETRAND(int16_t lowest, int16_t highest) {
    const int32_t span = static_cast<int32_t>(highest) - lowest + 1;
    if (span == 0) fail(failure::divisionByZero);
    return static_cast<int16_t>(lowest + RANDOM1() % span);
}
