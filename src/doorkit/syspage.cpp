// The caller pages the sysop: a notice on the local screen, thirty passes of a dot and a bell to
// the caller (with tones for the sysop when he wants them), and Ctrl-F10 to answer into chat.
#include "doorkit/kit.h"
#include "driver/console.h"
#include "driver/idle.h"
#include "driver/keyboard_video.h"
#include "driver/serial.h"
#include "host/bios_keys.h"
#include "host/failure_codes.h"
#include "host/machine.h"
#include "host/page_notify.h"

namespace {
constexpr int kPasses = 30;
constexpr int kPassMs = 1000;
// Fifteen pairs of tones, each one timer tick (1/18.2 s) long.
constexpr int kTonesMs = static_cast<int>(30 * 1000 / 18.2);

// What the next pass's GETKEY would take: the first byte the caller has waiting, else the
// sysop's waiting key as KEYREAD gives it; 0 when nothing waits.
int16_t nextKey() {
    if (kit.localMode == 0 && COMEMPTY() == 0) return COMPEEK();
    const uint16_t word = KEYPEEK();
    return word == 0 ? 0 : bioskey::readCode(word);
}

constexpr int16_t kAbort = keycode::ctrlK;  // the caller's abort
constexpr int16_t kAnswer = bioskey::readCode(bioskey::ctrlF10);  // the sysop's answer

bool endsPage(int16_t k) { return k == kAbort || k == kAnswer; }

// The rest of one pass, asleep. Each pass takes one key, in the order GETKEY takes them, so the
// pause ends early only when that key would abort or answer the page: answering stays
// immediate, while other keys (the caller's type-ahead, the sysop's stray keys) are taken one a
// pass and cannot hurry the page.
void passPause(int ms) {
    host::Clock& clock = *host::machine.clock;
    const int64_t end = clock.steadyMs() + ms;
    for (int64_t left = ms; left > 0; left = end - clock.steadyMs()) {
        const int16_t next = nextKey();
        if (endsPage(next)) return;
        if (kit.localMode == 0 && COMEMPTY() == 0) {
            // The caller's byte goes first whatever else arrives: only the time is waited for.
            checkBetweenWaits();
            sleepMs(static_cast<int>(left));
        } else if (next != 0) {
            waitForInput(WaitFor::callerBytes, static_cast<int>(left));  // only a caller's byte goes before it
        } else {
            waitForInput(WaitFor::either, static_cast<int>(left));
        }
    }
}
}  // namespace

void SYSPAGE() {
    NEWLINES(1);
    const std::string& sysop = caller.sysopName;
    if (caller.ansiMode == 1) {
        CONWRITELOCAL(colour::white + sysop + colour::promptYellow + ", Press [" + colour::keyRed + "Ctrl F10" +
                      colour::keyYellow + "] To Answer Page" + kit.crlf);
    } else {
        CONWRITELOCAL(sysop + ", Press [Ctrl F10] To Answer Page" + kit.crlf);
    }
    // A sysop who is not watching may have named a program to be told by; one that cannot be
    // started does not stop the page, and the error log says why.
    if (const int err = host::notifyPage(caller.nodeNumber, caller.userName))
        logFault(std::string(host::kPageNotifyVariable) + " could not be started: " + host::systemReason(err));
    ANSIOUT(colour::green);
    SAYLINE(kit.crlf + kit.crlf + "Page Ends In 30 Seconds.  [CTRL K] To Abort", 0, 1);
    ANSIOUT(colour::yellow);
    SAYLINE("Paging Sysop .", 0, 0);
    for (int pass = 1; pass <= kPasses; ++pass) {
        const int16_t k = GETKEY();
        if (k == kAbort) {
            NEWLINES(2);
            return;
        }
        if (k == kAnswer) {
            NEWLINES(1);
            DOCHAT();
            NEWLINES(2);
            return;
        }
        if (kit.localMode == 0) REMOTEOUT(".\a");
        if (caller.pageBell == 1 && pass % 2 == 0) {
            LOCALBELL();
            passPause(kTonesMs);
        } else {
            passPause(kPassMs);
        }
        CONWRITELOCAL(".");
    }
    NEWLINES(2);
    ANSIOUT(colour::green);
    SAYLINE(sysop + " is not in at the moment.", 0, 1);
    ANSIOUT(colour::yellow);
    NEWLINES(1);
    if (caller.expertMode == 0) ANYKEY();
}
