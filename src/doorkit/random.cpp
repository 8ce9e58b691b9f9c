#include "doorkit/kit.h"

namespace {
constexpr int32_t kModulus = 1000000000;
constexpr const char* kSeedPrefix = "MOSSCARD SEED: ";  // any fixed 15 characters

int32_t wrapSub(int32_t a, int32_t b) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b));
}
}  // namespace

void SEEDRAND(std::string_view seed) {
    std::string buf = std::string(kSeedPrefix) + std::string(seed) + std::string(83, ' ');
    buf.resize(97);
    for (int i = 1; i <= 97; ++i) {
        const uint32_t code = static_cast<uint8_t>(buf[i - 1]);
        kit.randTable[i] = static_cast<int32_t>(code * 8171717u + static_cast<uint32_t>(i) * 997u);
    }
    int a = 97, b = 12;
    for (int n = 0; n < 997; ++n) {
        int32_t v = wrapSub(kit.randTable[a], kit.randTable[b]);
        if (v < 0) v = static_cast<int32_t>(static_cast<uint32_t>(v) + kModulus);
        kit.randTable[a] = v;
        a = a == 1 ? 97 : a - 1;
        b = b == 1 ? 97 : b - 1;
    }
    kit.randIdx1 = 55;
    kit.randIdx2 = 24;
    kit.randLast = 77;
}
