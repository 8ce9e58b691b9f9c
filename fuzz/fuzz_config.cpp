// Any bytes as a node's configuration file: the reader gives a value, a message or the error
// trap, and never crashes, hangs or leaves a field it did not set to chance.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>

#include "doorkit/initdoor.h"
#include "host/machine.h"

namespace {
host::FakeClock fuzzClock;
host::HeadlessConsole fuzzConsole;

// A directory of its own for the files, made once. The fuzzer's working directory stays as
// it is: its corpus paths may be relative.
std::string scratch;

void removeScratch() {
    for (const char* name : {"MCARD01.CNF"}) unlink((scratch + "/" + name).c_str());
    rmdir(scratch.c_str());
}

const std::string& scratchDirectory() {
    std::string& dir = scratch;
    if (dir.empty()) {
        char tmpl[] = "/tmp/mosscard-fuzz-config-XXXXXX";
        if (!mkdtemp(tmpl)) std::abort();
        dir = tmpl;
        std::atexit(removeScratch);
    }
    return dir;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string& dir = scratchDirectory();
    host::machine.clock = &fuzzClock;
    host::machine.console = &fuzzConsole;
    host::machine.screen.reset();
    resetDoorRecords();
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
