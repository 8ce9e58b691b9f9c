// The caller, as the drop file or the local log-in describes him.
#pragma once
#include <cstdint>
#include <string>

struct CallerRecord {
    int16_t comPort = 0;
    int16_t nodeNumber = 0;
    int16_t pageBell = 0;
    int16_t securityLevel = 0;
    int16_t minutesAllowed = 0;
    int16_t ansiMode = 0;
    int16_t pageLength = 0;
    int16_t expertMode = 0;
    std::string sysopName;
    std::string userName;
    std::string city;
    std::string homePhone;
    std::string businessPhone;
    std::string userPass;
    std::string lastCallDate;
    std::string subscriptionDate;
    int32_t connectRate = 0;
    int32_t portRate = 0;
    int32_t timesOn = 0;
    int32_t uploads = 0;
    int32_t downloads = 0;
    int32_t commHandle = 0;  // DOOR32.SYS: the handle of the line the BBS holds
};

extern CallerRecord caller;
