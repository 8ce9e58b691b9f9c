// Any bytes as "graphic.ndx": the reader gives whole entries or failure 62 (cut short) or 6 (a
// number beyond 32 bits), never a crash or a name past its field; the look-up picks the first
// equal entry, else the first that contains the name, and fails only where reading must.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "doorkit/failure.h"
#include "present/screen_library.h"

namespace {
constexpr std::string_view kWanted[] = {"HELP.ME", "MOSSCARD.SCR", "A", ""};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    std::vector<ScreenEntry> all;
    bool cut = false;
    ScreenIndex index = screenIndexOf(bytes);
    try {
        while (!index.atEnd()) {
            ScreenEntry e = index.next();
            if (e.name.size() > kScreenNameField) std::abort();
            all.push_back(e);
        }
    } catch (const DoorFailure& f) {
        if (f.number != failure::pastEnd && f.number != failure::overflow) std::abort();
        cut = true;
    }
    for (std::string_view wanted : kWanted) {
        const std::string want = screenKey(wanted);
        size_t equal = all.size(), loose = all.size();
        for (size_t i = 0; i < all.size(); ++i) {
            const std::string key = screenKey(all[i].name);
            if (key == want && equal == all.size()) equal = i;
            if (key.find(want) != std::string::npos && loose == all.size()) loose = i;
        }
        ScreenIndex again = screenIndexOf(bytes);
        ScreenEntry found;
        bool ok = false;
        try {
            ok = lookUpScreen(again, wanted, found);
        } catch (const DoorFailure&) {
            // Only an index that is broken before any equal entry may fail the look-up.
            if (!cut || equal < all.size()) std::abort();
            continue;
        }
        if (cut && equal == all.size()) std::abort();  // it had to read into the broken part
        const size_t expect = equal < all.size() ? equal : loose;
        if (expect == all.size()) {
            if (ok) std::abort();
            continue;
        }
        if (!ok || found.name != all[expect].name || found.start != all[expect].start ||
            found.length != all[expect].length)
            std::abort();
    }
    return 0;
}
