#include "driver/serial.h"

#include <cstdlib>

#include "driver/caller_utf8.h"
#include "driver/quiet.h"
#include "driver/sysop_keys.h"
#include "host/machine.h"

PortState port;

namespace {
CarrierLostHandler gCarrierLost = nullptr;

[[noreturn]] void carrierLost() {
    if (gCarrierLost) gCarrierLost();
    // The handler never returns; if none is set there is nobody to go back to.
    std::abort();
}

void COMCARRIER() {
    if (!port.line->carrier()) carrierLost();
}

size_t ringNext(size_t i) { return i + 1 == PortState::kRingSize ? 0 : i + 1; }

// Hands bytes to the line in the caller's character set.
bool toLine(std::string_view bytes) {
    if (port.utf8) {
        const std::string wide = toCallerUtf8(bytes);
        return port.line->send(reinterpret_cast<const uint8_t*>(wide.data()), wide.size());
    }
    // The club suit is ENQ in code page 437: a terminal with an answer-back answers each one.
    if (!port.answers.answerBack.empty()) noteAnswersAsked(port.answers, bytes, host::machine.clock->steadyMs(), port.rate);
    return port.line->send(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}
}  // namespace

void COMSETCARRIER(CarrierLostHandler handler) { gCarrierLost = handler; }

void COMSIGNALLOST() { carrierLost(); }

void COMATTACH(host::CallerLine* line, int16_t interfaceType) {
    port.ownedLine.reset();
    port.line = line;
    port.interfaceType = interfaceType;
    port.head = port.tail = 0;
    port.out.clear();
    port.quietUntil = 0;
    port.open = line ? 1 : 0;
    // What is meant for the sysop must never go out on the caller's line.
    if (line && host::machine.errorLog) host::machine.errorLog->noteCallerFd(line->pollFd());
}

void COMFLUSH() {
    if (!port.open || port.out.empty()) return;
    // The buffer keeps its room for the next answer: no allocation per key.
    const bool sent = toLine(port.out);
    port.out.clear();
    if (!sent) carrierLost();
}

void COMCLOSE() {
    if (!port.open) return;
    // What was sent before the close still reaches the caller; a dead line just drops it.
    if (!port.out.empty() && port.line->carrier()) toLine(port.out);
    port.out.clear();
    port.open = 0;
    port.line->close();
}

void COMSEND(int16_t byte) {
    if (!port.open) return;
    COMCARRIER();
    port.out.push_back(static_cast<char>(byte & 0xFF));
    if (port.out.size() >= PortState::kFlushAt) COMFLUSH();
}

void COMSENDSTR(std::string_view text) {
    if (!port.open) return;
    COMCARRIER();
    port.out.append(text);
    if (port.out.size() >= PortState::kFlushAt) COMFLUSH();
}

namespace {
void intoRing(uint8_t* bytes, size_t n) {
    if (port.utf8) n = fromCallerUtf8(bytes, n, port.utf8Code, port.utf8Pending);
    for (size_t i = 0; i < n; ++i) {
        port.ring[port.head] = bytes[i];
        port.head = ringNext(port.head);
    }
}

// The caller's own bytes out of what arrived (and what waited to be told from an answer); at
// most what came in plus what was held.
void filteredIntoRing(const uint8_t* bytes, size_t n) {
    std::string keys;
    const int64_t now = host::machine.clock->steadyMs();
    releaseHeld(port.answers, now, keys);
    if (n > 0) filterAnswers(port.answers, bytes, n, now, keys);
    intoRing(reinterpret_cast<uint8_t*>(keys.data()), keys.size());
}

// Bytes the caller sent into the ring: through the answer filter while it expects or holds
// something, else as they are.
void takeIntoRing(uint8_t* bytes, size_t n) {
    if (filterIdle(port.answers)) {
        intoRing(bytes, n);
    } else {
        filteredIntoRing(bytes, n);
    }
}
}  // namespace

void COMFILLRING() {
    if (!port.open) return;
    // Free room, keeping one slot empty so that head == tail means empty.
    auto freeRoom = [] { return PortState::kRingSize - 1 - COMRINGCOUNT(); };
    const bool filtering = !filterIdle(port.answers);
    // A held byte that waited long enough is a key, whether or not the line has more.
    if (filtering && !port.answers.held.empty() && freeRoom() >= port.answers.held.size()) filteredIntoRing(nullptr, 0);
    if (stillQuiet(port.quietUntil) && !port.line->holding()) return;
    const size_t room = freeRoom(), held = port.answers.held.size();
    if (room <= held) return;
    uint8_t buf[PortState::kRingSize];
    size_t n = port.line->receive(buf, room - held);
    noteEmpty(port.quietUntil, n < room - held, port.line->pollFd() >= 0);
    takeIntoRing(buf, n);
}

void COMTAKETYPED(std::string_view bytes) {
    // A report the probe's time limit cut off is held by the filter until its rest comes.
    const size_t room = PortState::kRingSize - 1 - COMRINGCOUNT(), held = port.answers.held.size();
    std::string keys(bytes.substr(0, room > held ? room - held : 0));
    takeIntoRing(reinterpret_cast<uint8_t*>(keys.data()), keys.size());
}

bool COMLINEUP() { return port.open && port.line->carrier(); }

bool portOpen() { return port.open != 0; }

bool ringHoldsBytes() { return port.head != port.tail; }

int linePollFd() { return port.open ? port.line->pollFd() : -1; }

bool lineHolding() { return port.open && port.line->holding(); }

int msUntilAnswersRelease() { return msUntilRelease(port.answers, host::machine.clock->steadyMs()); }

void noteLinePolled(bool empty, bool pollable) { noteEmpty(port.quietUntil, empty, pollable); }

size_t COMRINGCOUNT() {
    return (port.head + PortState::kRingSize - port.tail) % PortState::kRingSize;
}

int16_t COMRECV() {
    if (!port.open) return -1;
    COMCARRIER();
    COMFILLRING();
    if (port.head == port.tail) return -1;
    const uint8_t b = port.ring[port.tail];
    port.tail = ringNext(port.tail);
    return b;
}

int16_t COMEMPTY() {
    COMFILLRING();
    return port.head == port.tail ? 1 : 0;
}

int16_t COMPEEK() {
    if (!port.open) return -1;
    COMFILLRING();
    return port.head == port.tail ? -1 : port.ring[port.tail];
}

int16_t ANYPEEK() {
    // A waiting local key answers, whatever it is: one without a character code (a function
    // key, or Ctrl-Break's all-zero word, which KEYPEEK cannot tell from no key) gives 0.
    pumpKeys();
    if (!host::machine.console->keys.empty())
        return static_cast<int16_t>(host::machine.console->keys.words.front() & 0xFF);
    if (!port.open) return 0;
    COMFILLRING();
    return port.head == port.tail ? 0 : port.ring[port.tail];
}
