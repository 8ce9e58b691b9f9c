#include "doorkit/kit.h"

void DOCHAT() {
    // Sysop chat comes with its own module; F10 does nothing more than end the poll until then.
}
