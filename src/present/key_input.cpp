#include "present/key_input.h"

#include <sched.h>

#include "doorkit/kit.h"
#include "driver/console.h"
#include "present/present_state.h"

void GETFIELD(std::string& field, std::string_view colour) {
    ANSIOUT(colour);
    const size_t max = field.size();
    size_t pos = 0;
    for (;;) {
        kit.lastActivity = GETTIME();
        int16_t k = GETKEY();
        while (k == 0) {
            IDLECHECK();
            k = GETKEY();
        }
        if (k == -2) {  // the status line was redrawn in its own colours
            ANSIOUT(colour);
            continue;
        }
        if (k == 13) break;
        if (k == 8) {
            if (pos > 0) {
                ERASEBACK(1);
                --pos;
                field[pos] = ' ';
            }
        } else if (k >= 32 && k <= 126 && pos < max) {
            const char c = static_cast<char>((k >= 'a' && k <= 'z') ? k - 32 : k);
            field[pos++] = c;
            CONWRITE(std::string_view(&c, 1));
        }
    }
    field = CLEANFIELD(field);
    NEWLINES(1);
}

int16_t WAITKEY(int16_t& key) {
    kit.lastActivity = GETTIME();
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
