// Which line the caller is on. One pure decision from what the command line, the drop file
// and the node's configuration say, and one driver call that opens what it chose.
#pragma once
#include <cstdint>
#include <string>

#include "driver/line_interface.h"

// A line named on the door's command line. It carries the caller whatever the drop file or
// the configuration say; only the word LOCAL beats it.
struct LineGiven {
    enum class Kind : uint8_t { None, Stdio, Socket, Connect };
    Kind kind = Kind::None;
    int fd = -1;           // Socket: the inherited descriptor
    std::string host{};    // Connect: empty for the loopback address
    uint16_t tcpPort = 0;  // Connect
};

// Everything the choice looks at, gathered by the door set-up.
struct LineRequest {
    LineGiven given{};
    bool localWord = false;  // "LOCAL" on the command line
    bool dropLocal = false;  // the drop file (or the local log-in after it) says local
    // DOOR32.SYS names the line itself with its comm handle.
    bool door32 = false;
    int32_t commHandle = 0;
    int16_t comPort = 0;  // COM n of the drop file
    int32_t portRate = 0;
    // The configuration: interface (line 5), DigiBoard address and port (6, 7), channel (8),
    // and COM3/COM4's interrupt line and address (3, 4).
    int16_t interfaceType = lineinterface::standard;
    uint16_t digiMemory = 0, digiPort = 0;
    int16_t channel = 0;
    int16_t comIrq = 0;
    uint16_t comBase = 0;
    // The devices the sysop named: COM n's, and a DIGIBOARD channel's, "%d" standing for the
    // channel number.
    std::string comDevice{};
    std::string digiPattern{};
};

struct LineChoice {
    enum class Kind : uint8_t {
        None,        // local: no line
        Com,         // STANDARD: the tty device of COM n
        Digi,        // DIGIBOARD: the tty device of the channel
        Ebios,       // INT14/EBIOS: the inherited descriptor `channel` (0: standard input and output)
        Stdio,       // standard input and output, handed over by the BBS
        Descriptor,  // an inherited descriptor handed over by the BBS; it keeps the BBS's rate
        Connect,     // a TCP connection the door makes to a server the BBS started: plain bytes
        Refused,     // no line can be opened; `why` says so
    };
    Kind kind = Kind::None;
    std::string device;   // Com, Digi
    int fd = -1;          // Descriptor
    std::string host;     // Connect: empty for the loopback address
    uint16_t tcpPort = 0;
    uint32_t rate = 0;    // Com, Digi, Ebios: the port rate; 0 otherwise
    int16_t comIndex = 0, irq = 0;  // Com
    uint16_t base = 0;
    uint16_t digiMemory = 0, digiPort = 0;  // Digi
    int16_t channel = 0;                     // Digi, Ebios
    // Where the line was named, for the messages of a line that cannot be opened
    // ("DOOR32.SYS comm handle", "--socket"), and advice added to them.
    std::string origin;
    std::string advice;
    std::string why;  // Refused
};

// The one decision. In order: LOCAL on the command line; a line given on the command line;
// a drop file that says local; DOOR32.SYS's own handle; the configured interface with the drop
// file's COM port and rate.
LineChoice chooseLine(const LineRequest& request);

// Opens the chosen line: 0 when open, else the interface's open result (1, 2 or 3), with
// `port.failure` saying why in the system's terms.
int16_t COMOPENLINE(const LineChoice& line);
