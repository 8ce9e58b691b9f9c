// The terminal I/O core: output to both sides, line breaks and page prompts, the key poll with
// the sysop's keys, the inactivity limit and line input.
#include "doorkit/kit.h"
#include "driver/console.h"
#include "driver/idle.h"
#include "driver/keyboard_video.h"
#include "driver/serial.h"
#include "host/ascii_text.h"
#include "host/bios_keys.h"
#include "host/machine.h"

namespace {
bool callIsRemote() { return kit.localMode == 0; }

constexpr int32_t kNoResponseSeconds = 240;  // more than this without a key ends the call

// Milliseconds until a check of IDLECHECK or of the key poll has something to do.
int msToNextCheck() {
    const Due inactive = secondsAfter(kit.lastActivity, kNoResponseSeconds + 1);
    return msUntilDue(earliest(earliest(inactive, timeCheckDue()), clockTickDue()));
}

// The keys MORECHECK lets the sysop use during output, known by their scan codes alone.
bool isSysopOutputKey(uint16_t word) {
    using namespace bioskey;
    const uint8_t scan = scanOf(word);
    return scan == scanOf(home) || scan == scanOf(end) || scan == scanOf(pgdn) || scan == scanOf(pgup) ||
           (scan >= scanOf(f1) && scan <= scanOf(f10));
}

// A prompt's key in brackets: the brackets yellow, the key red.
std::string bracketed(std::string_view key) {
    return std::string("[") + colour::keyRed + std::string(key) + colour::keyYellow + "]";
}

std::string moreAnsi(bool redisplay) {
    std::string s = std::string(colour::promptRed) + "MORE - " + colour::keyYellow + bracketed("Y") + "es, " +
                    bracketed("N") + "o, " + bracketed("C") + "ontinous";
    if (redisplay) s += ", " + bracketed("R") + "edisplay";
    return s + colour::off + " ";
}
constexpr const char* kMorePlain = "MORE - [Y]es, [N]o, [C]ontinous ";
constexpr const char* kMoreRedisplay = "MORE - [Y]es, [N]o, [C]ontinous, [R]edisplay ";

std::string anyKeyAnsi() {
    return std::string(colour::promptYellow) + "Press " + bracketed("Any Key") + " To Continue" + colour::off + " ";
}
constexpr const char* kAnyKey = "Press [Any Key] To Continue ";
}  // namespace

void ANSIOUT(std::string_view text) {
    if (caller.ansiMode != 0) CONWRITE(text);
}

void REMOTEOUT(std::string_view text) { COMSENDSTR(text); }

void ERASEBACK(int16_t count) {
    std::string s;
    for (int i = 0; i < (count < 2 ? 1 : count); ++i) s += "\b \b";
    CONWRITE(s);
}

void CLEARSCR() {
    SCRCLEAR();
    if (callIsRemote()) {
        if (caller.ansiMode != 0) {
            COMSENDSTR("\x1b[2J");
        } else {
            COMSEND(12);
        }
    }
}

void SAYLINE(std::string_view text, int16_t beep, int16_t newline) {
    CONWRITE(text);
    if (newline == 1) NEWLINES(1);
    if (beep == 1 && callIsRemote()) COMSEND(7);
}

void NEWLINES(int16_t count) {
    do {
        CONWRITE(kit.crlf);
        MORECHECK();
        --count;
    } while (count > 0);
}

void MORECHECK() {
    ++kit.lineCount;
    if (isSysopOutputKey(KEYPEEK())) GETKEY();
    if (kit.lineCount < caller.pageLength) return;
    kit.lineCount = 0;
    if (caller.pageLength == 0) kit.nonStop = 1;
    if (kit.nonStop != 0) {
        // In chat every key typed belongs to the chat: none is taken here to look for a stop key.
        if (kit.chatActive == 0 && ANYPEEK() != 0) {
            int16_t k = -1;
            if (KEYPEEK() != 0) k = KEYREAD();
            if (callIsRemote() && COMEMPTY() == 0) k = COMRECV();
            if (isStopKey(k)) kit.nonStop = 0;
        }
        if (kit.nonStop != 0) return;
    }
    kit.lastActivity = steadySeconds();
    if (kit.moreEnabled == 0) return;
    CURSHOW(1);
    const bool ansi = caller.ansiMode != 0;
    switch (kit.moreStyle) {
    case 0: SAYLINE(ansi ? moreAnsi(false) : kMorePlain, 0, 0); break;
    case 1: SAYLINE(ansi ? moreAnsi(true) : kMoreRedisplay, 0, 0); break;
    default:
        ANYKEY();
        CURSHOW(0);
        return;
    }
    int16_t k = 0;
    for (;;) {
        IDLECHECK();
        k = GETKEY();
        if (k == keycode::enter || k == 'Y' || k == 'N' || k == 'C' || k == ' ' || (k == 'R' && kit.moreStyle != 0))
            break;
    }
    if (kit.moreStyle == 0) {
        if (ansi) ANSIOUT("\x1b[32D\x1b[K"); else ERASEBACK(32);
    } else {
        if (ansi) ANSIOUT("\x1b[45D\x1b[K"); else ERASEBACK(45);
    }
    ANSIOUT(colour::yellow);
    if (k == 'N') {
        NEWLINES(1);
        kit.stopOutput = 1;
        kit.nonStop = 0;
    } else if (k == 'C') {
        kit.nonStop = 1;
    } else if (k == 'R') {
        kit.redisplay = 1;
    }
    CURSHOW(0);
}

int16_t GETKEY() {
    CLOCKTICK();
    TIMECHECK();
    if (callIsRemote() && COMEMPTY() == 0) {
        int16_t c = COMRECV();
        if (c <= 0) return 0;  // a byte 0, or nothing after all
        if (kit.chatActive == 0) c = static_cast<int16_t>(host::asciiUpper(c));
        return c;
    }
    return LOCALKEY();
}

int16_t LOCALKEY() {
    if (KEYPEEK() == 0) return 0;
    const int16_t k = KEYREAD();
    using bioskey::readCode;
    switch (k) {
    case readCode(bioskey::esc): return k;
    case readCode(bioskey::f5): DOSSHELL(); return 13;
    case readCode(bioskey::f8):
        ANSIOUT(colour::red);
        SAYLINE(kit.crlf + kit.crlf + "Returning You To The BBS", 1, 1);
        WAIT(2);
        LEAVE();
    case readCode(bioskey::f10):
        if (kit.chatActive != 0) return 0;
        DOCHAT();
        return 13;
    case readCode(bioskey::ctrlF10): return k;
    case readCode(bioskey::home): STATUS(0); return kStatusLinesRedrawn;
    case readCode(bioskey::end): STATUS(2); return kStatusLinesRedrawn;
    case readCode(bioskey::pgdn): STATUS(4); return kStatusLinesRedrawn;
    case readCode(bioskey::up): kit.timeAdjust = static_cast<int16_t>(kit.timeAdjust + 5); return 0;
    case readCode(bioskey::down): kit.timeAdjust = static_cast<int16_t>(kit.timeAdjust - 5); return 0;
    default: break;
    }
    if (k >= 255) return 0;
    return kit.chatActive == 0 ? static_cast<int16_t>(host::asciiUpper(k)) : k;
}

void DOSSHELL() {
    TIMCRED(1);
    SAYLINE(kit.crlf + kit.crlf + caller.sysopName + " Has Exited To Dos, Please Wait ...", 1, 1);
    const std::string d = GETDIR();
    flushOutput();
    host::machine.console->suspend();
    host::machine.shell->run();
    host::machine.console->resume();
    SETDIR(d);
    SCRCLEARALL();
    STATUS(0);
    kit.lastActivity = steadySeconds();
    TIMCRED(0);
    SAYLINE(kit.crlf + "I'm Back!", 1, 1);
}

void IDLECHECK() {
    // Between two empty polls the door sleeps until input or the next moment a check has
    // something to do: nothing changes before then.
    waitForInput(WaitFor::either, msToNextCheck);
    if (secondsSince(kit.lastActivity) > kNoResponseSeconds) {
        ANSIOUT(colour::red);
        SAYLINE(kit.crlf + kit.crlf + "No Response In 4 Minutes!", 1, 1);
        ANSIOUT(colour::yellow);
        WAIT(2);
        LEAVE();
    }
    TIMECHECK();
}

void GETLINE(std::string& field) { READFIELD(field, colour::white); }

void READFIELD(std::string& field, std::string_view inputColour) {
    ANSIOUT(inputColour);
    const size_t max = field.size();
    size_t pos = 0;
    for (;;) {
        kit.lastActivity = steadySeconds();
        int16_t k = GETKEY();
        while (k == 0) {
            IDLECHECK();
            k = GETKEY();
        }
        if (k == kStatusLinesRedrawn) {
            ANSIOUT(inputColour);
            continue;
        }
        if (k == keycode::enter) break;
        if (k == keycode::backspace) {
            if (pos > 0) {
                ERASEBACK(1);
                --pos;
                field[pos] = ' ';
            }
        } else if (k >= 32 && k <= 126 && pos < max) {
            const char c = static_cast<char>(host::asciiUpper(k));
            field[pos++] = c;
            CONWRITE(std::string_view(&c, 1));
        }
    }
    field = CLEANFIELD(field);
    NEWLINES(1);
}

void ANYKEY() {
    SAYLINE(caller.ansiMode != 0 ? anyKeyAnsi() : kAnyKey, 0, 0);
    kit.lastActivity = steadySeconds();
    for (;;) {
        IDLECHECK();
        const int16_t k = GETKEY();
        if ((k >= 32 && k <= 126) || isStopKey(k) || k == keycode::enter) break;
    }
    if (caller.ansiMode != 0) {
        ANSIOUT("\x1b[28D\x1b[K");
    } else {
        ERASEBACK(28);
    }
    ANSIOUT(colour::yellow);
}

std::string CLEANFIELD(std::string_view text) {
    // A NUL in the last place counts as a blank.
    if (!text.empty() && text.back() == '\0') text.remove_suffix(1);
    return std::string(host::trimTrailing(text));
}

void CURDIR(std::string& text) { text = GETDIR(); }
