// The caller pages the sysop: a notice on the local screen, thirty passes of a dot and a bell to
// the caller (with tones for the sysop when he wants them), and Ctrl-F10 to answer into chat.
#include "doorkit/kit.h"
#include "driver/console.h"
#include "driver/idle.h"
#include "driver/keyboard_video.h"
#include "driver/serial.h"
#include "host/bios_keys.h"
#include "host/machine.h"
#include "host/page_notify.h"

namespace {
constexpr int kPasses = 30;
constexpr int kPassMs = 1000;
// Fifteen pairs of tones, each one timer tick (1/18.2 s) long.
constexpr int kTonesMs = static_cast<int>(30 * 1000 / 18.2);

// The rest of one pass, asleep in the kit's wait. A sysop's key ends it early so that the next
// pass's poll acts on it at once, and so does a caller's Ctrl-K; any other byte the caller types
// meanwhile is taken and dropped, as that poll would drop it, so typing cannot hurry the page.
void passPause(int ms) {
    host::Clock& clock = *host::machine.clock;
    const int64_t end = clock.steadyMs() + ms;
    for (int64_t left = ms; left > 0; left = end - clock.steadyMs()) {
        if (!waitForInput(WaitFor::either, static_cast<int>(left))) continue;
        if (KEYPEEK() != 0 || COMEMPTY() != 0 || ANYPEEK() == 11) return;
        COMRECV();
    }
}
}  // namespace

void SYSPAGE() {
    NEWLINES(1);
    const std::string& sysop = caller.sysopName;
    if (caller.ansiMode == 1) {
        CONWRITELOCAL("\x1b[0;1;37m" + sysop + "\x1b[1;33;40m, Press [\x1b[31mCtrl F10\x1b[33m] To Answer Page" +
                  kit.crlf);
    } else {
        CONWRITELOCAL(sysop + ", Press [Ctrl F10] To Answer Page" + kit.crlf);
    }
    // A sysop who is not watching may have named a program to be told by; one that cannot be
    // started does not stop the page.
    host::notifyPage(caller.nodeNumber, caller.userName);
    ANSIOUT(colour::green);
    SAYLINE(kit.crlf + kit.crlf + "Page Ends In 30 Seconds.  [CTRL K] To Abort", 0, 1);
    ANSIOUT(colour::yellow);
    SAYLINE("Paging Sysop .", 0, 0);
    for (int pass = 1; pass <= kPasses; ++pass) {
        const int16_t k = GETKEY();
        if (k == 11) {
            NEWLINES(2);
            return;
        }
        if (k == bioskey::readCode(bioskey::ctrlF10)) {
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
