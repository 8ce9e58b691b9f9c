#include "doorkit/kit.h"
#include "driver/console.h"
#include "driver/keyboard_video.h"
#include "driver/serial.h"

void LEAVE() {
    ANSIOUT(colour::grey);
    CONWRITE(kit.crlf + kit.crlf + "Returning to " + config.bbsName + "." + kit.crlf);
    WAIT(1);
    if (kit.localMode == 0) COMCLOSE();
    // Files are opened and closed inside each operation, so none is open here.
    CURSET(0);
    throw DoorExit{};
}
