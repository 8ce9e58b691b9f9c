#include "driver/records.h"

#include "driver/console.h"
#include "driver/local_page.h"
#include "driver/serial.h"
#include "driver/sysop_keys.h"
#include "host/machine.h"

void resetDriverRecords() {
    port = PortState{};
    COMSETCARRIER(nullptr);
    CONSETLOCAL(nullptr);  // the backlog goes onto the page, which the host's reset clears
    resetSysopKeys();
    host::resetHostRecords();
}
