// The node's configuration.
#pragma once
#include <cstdint>
#include <string>

#include "driver/line_interface.h"

struct DoorConfig {
    int16_t interfaceType = lineinterface::standard;
    uint16_t digiMemory = 0;
    uint16_t digiPort = 0;
    int16_t channel = 0;
    std::string dropPath;
    std::string bbsName;
    int32_t lockedRate = 0;
    int16_t maxPlays = 0;
    int16_t maxMinutes = 0;
    int16_t dropType = 0;
    std::string dropFileName;
    int16_t comIrq = 0;
    uint16_t comBase = 0;
};

extern DoorConfig config;
