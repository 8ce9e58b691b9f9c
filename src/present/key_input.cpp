#include "present/key_input.h"

#include <sched.h>

#include "doorkit/kit.h"
#include "present/present_state.h"

void GETFIELD(std::string& field, std::string_view colour) { READFIELD(field, colour); }

int16_t WAITKEY(int16_t& key) {
    kit.lastActivity = steadySeconds();
    for (;;) {
        key = GETKEY();
        if (key != 0) return key;
        // IDLECHECK blocks until input or the next whole second, so an idle door sleeps here.
        IDLECHECK();
        DVPAUSE();
    }
}

void DVPAUSE() {
    if (multitaskerFlag == 1) sched_yield();
}
