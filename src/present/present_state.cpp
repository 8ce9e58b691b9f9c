#include "present/present_state.h"

#include "doorkit/kit.h"
#include "present/screen_library.h"

int16_t musicFlag = 0;
int16_t multitaskerFlag = 0;

void resetPresentRecords() {
    musicFlag = 0;
    multitaskerFlag = 0;
    forgetScreenFile();
    resetDoorRecords();
}
