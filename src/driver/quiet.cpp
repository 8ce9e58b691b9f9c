/*
 * Sets each source's quiet mark kQuietMs ahead on a pollable dry read, else clears it to 0.
 */
#include "driver/quiet.h"

#include "host/machine.h"

bool stillQuiet(int64_t quietUntil) { return quietUntil != 0 && host::machine.clock->steadyMs() < quietUntil; }

void noteEmpty(int64_t& quietUntil, bool empty, bool pollable) {
    quietUntil = empty && pollable ? host::machine.clock->steadyMs() + kQuietMs : 0;
}
