// The kit's call state: one instance for the whole run, shared by the kit's modules.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "doorkit/colour.h"

struct KitState {
    int16_t localMode = 0;
    int16_t lineCount = 0;
    int16_t moreEnabled = 0;
    int16_t minutesLeft = 0;
    int16_t timeAdjust = 0;
    int32_t doorStart = 0;
    int32_t creditStart = 0;
    int16_t warnState = 0;
    int16_t moreStyle = 0;
    int16_t redisplay = 0;
    int16_t stopOutput = 0;
    int16_t nonStop = 0;
    int16_t statusNormal = 0;
    int16_t chatActive = 0;
    int32_t lastActivity = 0;
    std::string crlf = "\r\n";  // CR LF; set again by the door set-up
    std::string entryClock;
    int16_t clockStarted = 0;
    int32_t lastClock = 0;
    int16_t chatColumn = 0;
    int16_t chatWordPos = 0;
    std::string chatWord;
    int16_t terminalAsked = 0;
    std::string charsetNote;  // the caller's character set and how it was learnt, for the sysop
    int32_t randTable[98] = {};  // entries 1 to 97 are used
    int32_t randIdx1 = 0, randIdx2 = 0, randLast = 0;
};

extern KitState kit;

// The chat's word buffer holds this many characters.
inline constexpr size_t kChatWordSize = 90;
