// Any bytes as a node's configuration file: the reader gives a value, a message or the error
// trap, and never crashes, hangs or leaves a field it did not set to chance.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>

#include "doorkit/initdoor.h"
#include "doubles/fake_clock.h"
#include "fuzz_scratch.h"
#include "game/mosscard.h"
#include "host/machine.h"

namespace {
host::FakeClock fuzzClock;
host::HeadlessConsole fuzzConsole;
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string& dir = fuzzScratch();
    host::machine.clock = &fuzzClock;
    host::machine.console = &fuzzConsole;
    resetAllRecords();
    std::ofstream(dir + "/MCARD01.CNF", std::ios::binary).write(reinterpret_cast<const char*>(data),
                                                          static_cast<std::streamsize>(size));
    try {
        READCONFIG(dir + "/MCARD01.CNF");
        // Read through: every field is one the rules allow.
        if (config.interfaceType < 0 || config.interfaceType > 2) std::abort();
        if (config.dropType < 0 || config.dropType > 4) std::abort();
        if (config.dropType != dropTypeOf(config.dropFileName)) std::abort();
    } catch (const DoorExit&) {
    } catch (const DoorFailure& f) {
        if (f.number != failure::pastEnd) std::abort();
    }
    return 0;
}
