#include "doorkit/kit.h"

void CLOCKTICK() {
    // The status clock comes with the status lines.
}

void STATUS(int16_t) {
    // The status lines come with call supervision; rows 24 and 25 stay as they are until then.
}
