// Any bytes, in any split, through the local screen's interpreter: no crash, the cursor stays on
// the page.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "host/text_screen.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static host::TextScreen screen;
    screen.reset();
    const std::string_view all(reinterpret_cast<const char*>(data), size);
    // The first byte chooses where the input is split, so cut sequences are explored too.
    const size_t cut = size ? data[0] % (size + 1) : 0;
    screen.write(all.substr(0, cut));
    screen.write(all.substr(cut));
    if (screen.row < 0 || screen.row >= host::kRows || screen.col < 0 || screen.col >= host::kCols) std::abort();
    return 0;
}
