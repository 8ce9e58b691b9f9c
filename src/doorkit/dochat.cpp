// Sysop chat: what either side types goes to both screens, the sysop's in green and the
// caller's in white, with a word wrap at column 76; the time is given back to the caller.
#include "doorkit/kit.h"
#include "driver/console.h"
#include "driver/idle.h"
#include "driver/keyboard_video.h"
#include "driver/serial.h"

namespace {
constexpr int16_t kWrapWidth = 76;

bool endsChat(int16_t k) { return k == keycode::esc || k == keycode::ctrlX; }
bool isChatText(int16_t k) { return (k >= 32 && k <= 255) || k == keycode::backspace || k == keycode::enter; }

void resetWord() { kit.chatWord.assign(kChatWordSize, ' '); }

// Stores c at 1-based position pos of the word buffer, when the buffer reaches that far.
void putWord(int16_t pos, int16_t c) {
    if (pos >= 1 && static_cast<size_t>(pos) <= kit.chatWord.size()) kit.chatWord[pos - 1] = static_cast<char>(c);
}
}  // namespace

void DOCHAT() {
    const int16_t savedMore = kit.moreEnabled;
    resetWord();
    kit.chatActive = 1;
    kit.chatColumn = 0;
    kit.chatWordPos = 0;
    kit.moreEnabled = 0;
    TIMCRED(1);
    ANSIOUT(colour::cyan);
    SAYLINE(kit.crlf + kit.crlf + "Hi, This is " + caller.sysopName + kit.crlf, 1, 1);
    // One pass takes every key waiting on each side, the sysop's first; only the last key taken
    // in a pass decides whether the chat ends, so text typed after an Esc or a Ctrl-X in the same
    // burst is shown and keeps the chat going, and nothing typed in chat reaches the board.
    for (int16_t k = 0; !endsChat(k);) {
        CLOCKTICK();  // GETKEY runs it too, but a pass of the caller's bytes alone would not
        bool took = false;
        if (KEYPEEK() != 0) {
            ANSIOUT(colour::green);
            // GETKEY takes a waiting received byte before the local key: both sides' keys
            // waiting together go out in this one green burst, the caller's first.
            while (KEYPEEK() != 0) {
                k = GETKEY();
                took = true;
                if (endsChat(k)) break;
                if (isChatText(k)) CHATCHAR(k);
            }
        }
        if (kit.localMode == 0 && COMEMPTY() == 0) {
            ANSIOUT(colour::white);
            // The caller's bytes are text as they come: an escape sequence is its ESC (no text)
            // and then what follows it, shown.
            while (COMEMPTY() == 0) {
                k = COMRECV();
                took = true;
                if (isChatText(k)) CHATCHAR(k);
            }
        }
        if (took) continue;
        // Nothing but the status-line clock falls due in chat: no time limit, no inactivity.
        waitForInput(WaitFor::either, [] { return msUntilDue(clockTickDue()); });
    }
    kit.chatActive = 0;
    kit.lastActivity = steadySeconds();
    TIMCRED(0);
    ANSIOUT(colour::yellow);
    kit.moreEnabled = savedMore;
    kit.chatWord.clear();
}

void CHATCHAR(int16_t c) {
    int16_t& col = kit.chatColumn;
    int16_t& pos = kit.chatWordPos;
    if (kit.chatWord.size() != kChatWordSize) resetWord();
    const bool backspace = c == keycode::backspace || c == keycode::del;
    if (c == ' ') {
        resetWord();
        pos = 1;
        if (col >= kWrapWidth) {  // a space at the end of the line ends the line
            pos = 0;
            c = 13;
            col = 0;
        }
    } else if (pos != 0 && !backspace) {
        putWord(pos, c);
        ++pos;
    }
    if (backspace && kit.chatActive == 1) {
        // At the start of a line there is nothing to take back: nothing is written or counted.
        if (col > 0) {
            ERASEBACK(1);
            --col;
            if (pos > 0) --pos;
        }
    } else {
        if (col >= kWrapWidth) {
            if (pos == 0) {  // a word no longer collected: it starts again with this character
                putWord(1, c);
                pos = 2;
            }
            WRAPWORD();
        } else {
            const char ch = static_cast<char>(c);
            CONWRITE(std::string_view(&ch, 1));
        }
        ++col;
    }
    if (c == keycode::enter) {
        CONWRITE("\n");
        col = 0;
        pos = 0;
        MORECHECK();
    }
}
