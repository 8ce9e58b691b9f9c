#include "doorkit/kit.h"

int32_t RANDOM1() {
    // Indexes outside 1-55 can only come from a damaged state; the table lookup fails then.
    if (kit.randIdx1 < 1 || kit.randIdx1 > 55 || kit.randIdx2 < 1 || kit.randIdx2 > 55)
        fail(failure::outOfRange);
    int32_t d = static_cast<int32_t>(static_cast<uint32_t>(kit.randTable[kit.randIdx1]) -
                                     static_cast<uint32_t>(kit.randTable[kit.randIdx2]));
    if (d < 0) d = static_cast<int32_t>(static_cast<uint32_t>(d) + 1000000000u);
    kit.randTable[kit.randIdx1] = d;
    kit.randIdx1 = kit.randIdx1 == 1 ? 55 : kit.randIdx1 - 1;
    kit.randIdx2 = kit.randIdx2 == 1 ? 55 : kit.randIdx2 - 1;
    const int32_t j = 56 + kit.randLast % 42;  // C++ keeps the dividend's sign, as designed
    const int32_t result = kit.randTable[j];
    kit.randTable[j] = d;
    kit.randLast = result;
    return result;
}
