#include "doorkit/kit.h"
#include "driver/console.h"
#include "driver/records.h"
#include "driver/serial.h"

KitState kit;
CallerRecord caller;
DoorConfig config;

void resetDoorRecords() {
    kit = KitState{};
    caller = CallerRecord{};
    config = DoorConfig{};
    resetDriverRecords();
    COMSETCARRIER(&CARRIER);
}
