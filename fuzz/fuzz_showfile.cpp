// Any bytes as a screen file shown to a caller: every byte reaches him in order (the first
// one a NUL when it is a "{" or "@" marker), between SHOWFILE's two line breaks, however the
// blocks and line feeds fall; the local screen takes whatever comes.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>

#include "doorkit/kit.h"
#include "doubles/fake_clock.h"
#include "doubles/scripted_line.h"
#include "driver/console.h"
#include "driver/serial.h"
#include "fuzz_scratch.h"
#include "game/mosscard.h"
#include "host/machine.h"

namespace {
host::FakeClock fuzzClock;
host::HeadlessConsole fuzzConsole;
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string file = fuzzScratch() + "/fuzz.scr";
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    std::ofstream(file, std::ios::binary) << bytes;
    host::machine.clock = &fuzzClock;
    host::machine.console = &fuzzConsole;
    resetAllRecords();
    CONSETLOCAL(&kit.localMode);
    host::ScriptedLine line;
    COMATTACH(&line, 0);
    caller.pageLength = 0;  // no page prompts: nobody is there to answer them
    if (SHOWFILE(file) != 0) std::abort();
    COMFLUSH();
    std::string expect = bytes;
    if (!expect.empty() && (expect[0] == '{' || expect[0] == '@')) expect[0] = '\0';
    if (line.sent != "\r\n" + expect + "\r\n") std::abort();
    COMATTACH(nullptr, 0);
    return 0;
}
