#include "present/present_state.h"

int16_t musicFlag = 0;
int16_t multitaskerFlag = 0;
