#include "doorkit/kit.h"
#include "driver/console.h"
#include "driver/serial.h"

void CARRIER() {
    COMCLOSE();
    kit.localMode = 1;
    CONWRITE(kit.crlf + kit.crlf + "Lost Carrier!" + kit.crlf + kit.crlf);
    throw DoorExit{};
}
