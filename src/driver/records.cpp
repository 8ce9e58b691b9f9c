/*
 * Puts every driver record back to its start for a new call, the host's records last.
 */
#include "driver/records.h"

#include "driver/console.h"
#include "driver/local_page.h"
#include "driver/serial.h"
#include "driver/sysop_keys.h"
#include "host/machine.h"

void resetDriverRecords() {
    port = PortState{};
    COMSETCARRIER(nullptr);
    CONSETLOCAL(nullptr);
    resetSysopKeys();
    host::resetHostRecords();
}
