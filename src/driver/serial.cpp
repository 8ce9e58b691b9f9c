#include "driver/serial.h"

#include <cstdlib>

#include "driver/caller_utf8.h"
#include "driver/console.h"
#include "driver/idle.h"
#include "driver/keyboard_video.h"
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
    return port.line->send(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}
}  // namespace

void COMSETCARRIER(CarrierLostHandler handler) { gCarrierLost = handler; }

void resetDriverRecords() {
    port = PortState{};
    gCarrierLost = nullptr;
    CONSETLOCAL(nullptr);
    host::resetHostRecords();
}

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

void COMFILLRING() {
    if (!port.open || (stillQuiet(port.quietUntil) && !port.line->holding())) return;
    // Free room, keeping one slot empty so that head == tail means empty.
    const size_t used = COMRINGCOUNT();
    size_t room = PortState::kRingSize - 1 - used;
    uint8_t buf[PortState::kRingSize];
    if (room == 0) return;
    size_t n = port.line->receive(buf, room);
    noteEmpty(port.quietUntil, n < room, port.line->pollFd() >= 0);
    if (port.utf8) n = fromCallerUtf8(buf, n, port.utf8Code, port.utf8Pending);
    for (size_t i = 0; i < n; ++i) {
        port.ring[port.head] = buf[i];
        port.head = ringNext(port.head);
    }
}

bool COMLINEUP() { return port.open && port.line->carrier(); }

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
