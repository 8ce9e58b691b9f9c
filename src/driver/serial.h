// The serial driver's operations. Every interface ends up as a host CallerLine; the driver
// keeps the receive ring, buffers output until the door waits, and tests the carrier before
// every send and every take.
//
// How the driver says an open failed: the designed result number (0 open, 1 to 3 as each open
// names), with `port.failure` saying why in the system's terms, turned from the host's errno
// here. A carrier lost is never returned: it goes to the handler COMSETCARRIER set.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "driver/answer_filter.h"
#include "driver/line_interface.h"
#include "host/caller_line.h"

struct PortState {
    static constexpr size_t kRingSize = 2400;  // holds at most 2,399 unread bytes
    static constexpr size_t kFlushAt = 4096;   // a longer burst goes out without waiting

    uint8_t open = 0;
    int16_t interfaceType = lineinterface::standard;
    int16_t portNumber = 0;
    int16_t comIndex = 0;
    uint32_t rate = 0;          // the whole rate: 115,200 stays 115,200
    int16_t irq = 0;
    uint16_t base = 0;
    uint16_t digiMemory = 0, digiPort = 0;  // DIGIBOARD: the board's address, kept as given
    uint8_t ring[kRingSize] = {};
    size_t head = 0, tail = 0;
    std::string out;  // bytes sent but not yet handed to the line
    int64_t quietUntil = 0;  // the line was just read dry (see noteEmpty)
    host::CallerLine* line = nullptr;
    std::unique_ptr<host::CallerLine> ownedLine;  // the line COMOPEN opened, if it did

    std::string failure;  // why the last open failed, in the system's terms
    bool utf8 = false;    // the caller's terminal speaks UTF-8, not code page 437
    // Before the first screen, ask the caller's terminal what it is (its answer-back, and with
    // charsetFromTerminal its character set too). Off in tests unless a test asks for it.
    bool askTerminal = false;
    bool charsetFromTerminal = false;
    AnswerFilter answers;  // what the terminal answers by itself never reaches the ring
    // A UTF-8 key still arriving: the code so far and how many bytes are still to come.
    uint32_t utf8Code = 0;
    int utf8Pending = 0;
};

extern PortState port;

// The one upward call: what the driver runs when the carrier is gone. It must not return.
using CarrierLostHandler = void (*)();
void COMSETCARRIER(CarrierLostHandler handler);
// Runs that handler: the line is gone for a reason the driver learnt elsewhere (a signal).
[[noreturn]] void COMSIGNALLOST();

// Opening COM n on its device: 0 when open, else the designed failure result (and
// `port.failure`). The door set-up opens through COMOPENLINE (driver/line_choice.h).
int16_t COMOPEN(int16_t comIndex, int32_t rate, int16_t irq, uint16_t base, const std::string& device);
int16_t COMFORMAT(int16_t parity, int16_t dataBits);

// DIGIBOARD: the channel's tty device. The board's memory address and I/O port are kept as
// given; Linux's driver needs neither. 0 open; 1 the device cannot be opened; 3 a rate not in
// the board's table, or one the device refuses. Parity 0 none, 1 odd, 2 even.
int16_t DIGIOPEN(uint16_t memory, uint16_t ioPort, int16_t channel, int32_t rate, int16_t parity,
                 int16_t dataBits, int16_t stopBits, const std::string& device);
// INT14/EBIOS: the inherited descriptor `portNumber` (0: standard input and output). 0 open;
// 1 no such descriptor; 2 one that is no line (a regular file, a directory); 3 a terminal at a
// rate without an INT 14h rate code. A socket or pipe has no rate and takes any.
int16_t EBIOSOPEN(int16_t portNumber, int32_t rate, int16_t parity, int16_t dataBits, int16_t stopBits);
// The rate tables: the DigiBoard's index for a rate (-1: none) and INT 14h's code (0: none).
int16_t digiRateIndex(int32_t rate);
uint8_t ebiosRateCode(int32_t rate);

// Opens the port on a line that the host already holds.
void COMATTACH(host::CallerLine* line, int16_t interfaceType);
void COMCLOSE();
void COMSEND(int16_t byte);
void COMSENDSTR(std::string_view text);
int16_t COMRECV();
int16_t COMEMPTY();
// The received byte COMRECV would take next, left waiting; -1 when none.
int16_t COMPEEK();
int16_t ANYPEEK();

// Hands buffered output to the line (before the door blocks, sleeps or ends).
void COMFLUSH();
// Moves what the line has received into the ring, as far as it has room. Never blocks; a line
// just read dry is left alone until a wait's poll says it has more.
void COMFILLRING();
size_t COMRINGCOUNT();
// Bytes the caller typed that the door read some other way (while it asked the terminal what it
// is): into the ring as if just received, as far as it has room.
void COMTAKETYPED(std::string_view bytes);
// The carrier as the line knows it now, without ending anything (for the door's wait).
bool COMLINEUP();

// What the door's waits ask of the port; nothing outside this file reads its insides.
bool portOpen();
bool ringHoldsBytes();  // the caller's bytes wait in the ring
int linePollFd();       // the open line's descriptor to block on; -1 when there is none
bool lineHolding();     // the line holds the caller's bytes where a poll cannot see them
// Milliseconds until bytes held as a possible answer from the terminal count as keys; -1 when
// none are held.
int msUntilAnswersRelease();
// What a wait's poll said of the line: empty (it did not wake the wait), and pollable.
void noteLinePolled(bool empty, bool pollable);
