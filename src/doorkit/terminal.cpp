// ASKTERMINAL: the caller's terminal is asked what it is before the first screen.
#include "doorkit/kit.h"
#include "driver/caller_probe.h"
#include "driver/serial.h"

namespace {
// The answer-back as the sysop reads it: its control bytes by name.
std::string shownText(std::string_view text) {
    std::string out;
    for (const char c : text) {
        const auto b = static_cast<unsigned char>(c);
        if (b >= 32 && b < 127) {
            out += c;
        } else {
            static constexpr char kHex[] = "0123456789ABCDEF";
            out += "<";
            out += kHex[b >> 4];
            out += kHex[b & 15];
            out += ">";
        }
    }
    return out;
}
}  // namespace

void ASKTERMINAL() {
    // Not a LOCAL game or the sysop's terminal; not a terminal without ANSI, which cannot report
    // its cursor; and once a call.
    if (kit.localMode != 0 || !port.open || kit.terminalAsked != 0) return;
    if (!port.askTerminal) {
        if (port.utf8) kit.charsetNote = "UTF-8 set";
        return;
    }
    if (caller.ansiMode == 0) return;
    kit.terminalAsked = 1;
    const int waitMs = probeWaitMs(port.rate);
    const TerminalAnswer a = COMPROBE(waitMs);
    const char* set = port.utf8 ? "UTF-8" : "CP437";
    if (!port.charsetFromTerminal) {
        kit.charsetNote = std::string(set) + " set";
    } else if (a.answered) {
        kit.charsetNote = std::string(set) + " found";
    } else {
        kit.charsetNote = "CP437 (no answer)";
        logFault("The caller's terminal did not report its cursor within " + std::to_string(waitMs) +
                 " ms: code page 437 assumed (--charset utf8 or cp437 forces one)");
    }
    if (!a.answerBack.empty())
        logFault("The caller's terminal answers ENQ with \"" + shownText(a.answerBack) +
                 "\": that answer is never taken as keys");
}
