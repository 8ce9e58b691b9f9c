#include "present/present_state.h"

#include "doorkit/kit.h"

int16_t musicFlag = 0;
int16_t multitaskerFlag = 0;

void resetPresentRecords() {
    musicFlag = 0;
    multitaskerFlag = 0;
    resetDoorRecords();
}
