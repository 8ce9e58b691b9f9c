// chooseLine: the one place that decides which line carries the caller.
#include "driver/line_choice.h"

namespace {
constexpr const char* kStdioAdvice =
    "A BBS that runs the door on standard input and output starts it with --stdio.";

// The channel's device: every "%d" of the pattern becomes the channel number.
bool digiDevice(const std::string& pattern, int16_t channel, std::string& device) {
    const std::string number = std::to_string(channel);
    bool placed = false;
    device.clear();
    for (size_t i = 0; i < pattern.size(); ++i) {
        if (pattern.compare(i, 2, "%d") == 0) {
            device += number;
            placed = true;
            ++i;
        } else {
            device += pattern[i];
        }
    }
    return placed;
}

LineChoice refused(std::string why) {
    LineChoice c;
    c.kind = LineChoice::Kind::Refused;
    c.why = std::move(why);
    return c;
}
}  // namespace

LineChoice chooseLine(const LineRequest& r) {
    using Kind = LineChoice::Kind;
    LineChoice c;
    if (r.localWord) return c;

    switch (r.given.kind) {
    case LineGiven::Kind::Stdio:
        c.kind = Kind::Stdio;
        return c;
    case LineGiven::Kind::Socket:
        c.kind = Kind::Descriptor;
        c.fd = r.given.fd;
        c.origin = "--socket";
        return c;
    case LineGiven::Kind::Connect:
        c.kind = Kind::Connect;
        c.host = r.given.host;
        c.tcpPort = r.given.tcpPort;
        return c;
    case LineGiven::Kind::None: break;
    }

    if (r.dropLocal) return c;

    if (r.door32) {
        // The BBS holds the line and names its handle; the configured interface plays no part.
        if (r.commHandle == 0) {
            c.kind = Kind::Stdio;
            return c;
        }
        if (r.commHandle < 0)
            return refused("DOOR32.SYS comm handle " + std::to_string(r.commHandle) +
                           " is not an open descriptor. " + kStdioAdvice);
        c.kind = Kind::Descriptor;
        c.fd = r.commHandle;
        c.origin = "DOOR32.SYS comm handle";
        c.advice = kStdioAdvice;
        return c;
    }

    c.rate = r.portRate > 0 ? static_cast<uint32_t>(r.portRate) : 0;
    switch (r.interfaceType) {
    case lineinterface::digiBoard:
        if (r.channel < 0)
            return refused("DigiBoard channel " + std::to_string(r.channel) +
                           " (configuration line 8) is not a channel number.");
        if (!digiDevice(r.digiPattern, r.channel, c.device))
            return refused("The DigiBoard device pattern \"" + r.digiPattern +
                           "\" has no %d for the channel number.");
        c.kind = Kind::Digi;
        c.digiMemory = r.digiMemory;
        c.digiPort = r.digiPort;
        c.channel = r.channel;
        return c;
    case lineinterface::int14:
        c.kind = Kind::Ebios;
        c.channel = r.channel;
        return c;
    default:
        c.kind = Kind::Com;
        c.comIndex = static_cast<int16_t>(r.comPort - 1);
        c.device = r.comDevice;
        c.irq = r.comIrq;
        c.base = r.comBase;
        return c;
    }
}
