// The sysop's two status lines at the bottom of the local screen, and their clock.
#include <cstdio>
#include <string>

#include "doorkit/kit.h"
#include "driver/idle.h"
#include "driver/keyboard_video.h"
#include "host/machine.h"

namespace {
constexpr uint8_t kStatusAttr = 0x70;  // black on light grey
constexpr uint16_t kRow24 = 0x1700, kRow25 = 0x1800, kClockCell = 0x1700 + 74;
constexpr int32_t kClockSeconds = 60;  // the clock is rewritten a minute after the last time

// A value shorter than its field is padded with spaces; a longer one is written whole.
std::string leftIn(std::string_view s, size_t n) {
    std::string out(s);
    if (out.size() < n) out.append(n - out.size(), ' ');
    return out;
}
std::string rightIn(std::string_view s, size_t n) {
    std::string out(s);
    if (out.size() < n) out.insert(0, n - out.size(), ' ');
    return out;
}
// A number as the status line prints it: a space before it, or its minus sign.
std::string N(long x) {
    std::string s = std::to_string(x);
    if (x >= 0) s.insert(s.begin(), ' ');
    return s;
}

std::string clockText() {
    const host::LocalTime t = host::machine.clock->now();
    char buf[8];
    std::snprintf(buf, sizeof buf, "%02d:%02d", t.hour % 100, t.minute % 100);
    return buf;
}

// The log-on word never shows: a fixed mask that tells neither the word nor its length.
std::string maskedPass(std::string_view pass) { return pass.empty() ? "" : "********"; }

std::string statusRow24(int16_t mode, std::string_view clock) {
    if (mode == 2) return "            [F5] = Dos Shell        [F8] = Twit            [F10] = Chat";
    if (mode == 4)
        return std::string(" ") + leftIn(caller.city, 29) + "   Home : " + caller.homePhone + "   Bus : " + caller.businessPhone;
    const std::string rate = kit.localMode != 0 ? "Local" : std::to_string(caller.connectRate);
    std::string row = rightIn(std::to_string(caller.nodeNumber), 2);
    row += " (";
    row += rightIn(rate, 5);
    row += ") ";
    row += leftIn(caller.userName, 30);
    // The caller's character set and how it was learnt, in the room before the clocks.
    row += leftIn(kit.localMode != 0 || kit.charsetNote.empty() ? "" : " " + kit.charsetNote, 26);
    row += kit.entryClock;
    row += "  ";
    row += clock;
    return row;
}

std::string statusRow25(int16_t mode) {
    if (mode == 2) return "          [Home] = User Info      [CF10] = Answer Page      [\x18\x19] = Time";
    if (mode == 4)
        return std::string(" Pwrd : ") + leftIn(maskedPass(caller.userPass), 12) + "     Subscription : " +
               caller.subscriptionDate + "       Page :" + N(caller.pageLength);
    return std::string(" ") + caller.lastCallDate + "  TO =" + N(caller.timesOn) + "    Level =" + N(caller.securityLevel) +
           "    U =" + N(caller.uploads) + "    D =" + N(caller.downloads) + "      [End]=Keys";
}
}  // namespace

void CLOCKTICK() {
    const int32_t now = steadySeconds();
    if (kit.clockStarted == 0) {
        kit.lastClock = now;
        kit.clockStarted = 1;
        return;
    }
    if (kit.statusNormal == 0 || secondsBetween(kit.lastClock, now) < kClockSeconds) return;
    kit.lastClock = now;
    const uint16_t saved = CURGET();
    CURSET(kClockCell);
    VIDWRITE(clockText());
    CURSET(saved);
}

Due clockTickDue() {
    // With nobody to see it (headless, no watch attached) the clock is brought up to date at the
    // next wake-up instead.
    if (kit.clockStarted == 0 || kit.statusNormal == 0 || !pageSeen()) return std::nullopt;
    return secondsAfter(kit.lastClock, kClockSeconds);
}

void STATUS(int16_t mode) {
    const uint16_t saved = CURGET();
    const std::string clock = clockText();
    if (mode == 0 || mode == 2 || mode == 4 || (mode == 1 && kit.statusNormal == 0))
        VIDFILL(23, 24, kStatusAttr);
    CURSET(kRow24);
    if (mode == 0 || mode == 1 || mode == 2 || mode == 4) {
        VIDWRITE(statusRow24(mode, clock));
        CURSET(kRow25);
        VIDWRITE(statusRow25(mode));
        kit.statusNormal = (mode == 0 || mode == 1) ? 1 : 0;
    }
    CURSET(saved);
}
