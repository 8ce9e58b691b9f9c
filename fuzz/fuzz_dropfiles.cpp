// Any bytes as a drop file, through the reader the first byte chooses: the caller record gets
// values, the call a message or the error trap; nothing crashes or hangs.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>

#include "doorkit/initdoor.h"
#include "doubles/fake_clock.h"
#include "driver/serial.h"
#include "fuzz_scratch.h"
#include "game/mosscard.h"
#include "host/machine.h"

namespace {
host::FakeClock fuzzClock;
host::HeadlessConsole fuzzConsole;

struct Format {
    const char* name;
    int16_t (*reader)();
};
constexpr Format kFormats[] = {{"DOOR.SYS", &READDOORSYS},
                               {"DORINFO1.DEF", &READDORINFO},
                               {"SFDOORS.DAT", &READSFDOORS},
                               {"CALLINFO.BBS", &READCALLINFO},
                               {"DOOR32.SYS", &READDOOR32}};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const std::string& dir = fuzzScratch();
    host::machine.clock = &fuzzClock;
    host::machine.console = &fuzzConsole;
    resetAllRecords();
    const Format& f = kFormats[data[0] % 5];
    // The second byte's low bit tries a locked rate, which must win over the file's rates.
    config.lockedRate = size > 1 && (data[1] & 1) ? 19200 : 0;
    config.dropPath = dir;
    config.dropFileName = f.name;
    std::ofstream(dir + "/" + f.name, std::ios::binary).write(reinterpret_cast<const char*>(data + 1),
                                                  static_cast<std::streamsize>(size - 1));
    try {
        if (f.reader() != 0) std::abort();  // the file is there
        if (kit.localMode != 0 && kit.localMode != 1) std::abort();
        if (caller.ansiMode != 0 && caller.ansiMode != 1) std::abort();
        if (f.reader != &READDOORSYS && config.lockedRate > 0 &&
            (caller.portRate != 19200 || caller.connectRate != 19200))
            std::abort();
    } catch (const DoorExit&) {
    } catch (const DoorFailure& e) {
        if (e.number != failure::pastEnd) std::abort();
    }
    port = PortState{};
    return 0;
}
