// The choice of the caller's line: every precedence between the command line, the drop file and
// the configuration, and the device, descriptor and rate each choice carries.
#include <gtest/gtest.h>

#include "driver/line_choice.h"

// GCC 12 takes the strings of the designated-initializer temporaries below for uninitialized when
// it inlines the table (a false positive of its -Wmaybe-uninitialized; clang sees nothing).
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

namespace {
using Kind = LineChoice::Kind;
using Given = LineGiven::Kind;

// A STANDARD node whose drop file names COM2 at 38400, unless a case says otherwise.
LineRequest node(LineRequest r) {
    if (r.comDevice.empty()) r.comDevice = "/dev/ttyS1";
    if (r.digiPattern.empty()) r.digiPattern = "/dev/ttyD%d";
    return r;
}

struct Want {
    Kind kind;
    std::string device = "";
    int fd = -1;
    uint32_t rate = 0;
    int16_t channel = 0;
    std::string origin = "";
    std::string why = "";  // the start of the refusal
};
}  // namespace

TEST(LineChoice, EveryPrecedence) {
    const LineGiven stdio{Given::Stdio}, socket9{Given::Socket, 9}, connect{Given::Connect, -1, "bbs", 2323};
    const struct {
        const char* what;
        LineRequest request;
        Want want;
    } cases[] = {
        // LOCAL on the command line beats everything.
        {"LOCAL beats --socket", node({.given = socket9, .localWord = true}), {Kind::None}},
        {"LOCAL beats DOOR32.SYS", node({.localWord = true, .door32 = true, .commHandle = 7}), {Kind::None}},
        // A line given on the command line beats the drop file and the configuration.
        {"--stdio beats a local drop file", node({.given = stdio, .dropLocal = true}), {Kind::Stdio}},
        {"--socket beats DOOR32.SYS's handle", node({.given = socket9, .door32 = true, .commHandle = 7}),
         {Kind::Descriptor, "", 9, 0, 0, "--socket"}},
        {"--socket beats DIGIBOARD", node({.given = socket9, .interfaceType = 1, .channel = 3}),
         {Kind::Descriptor, "", 9, 0, 0, "--socket"}},
        {"--stdio beats INT14/EBIOS", node({.given = stdio, .interfaceType = 2, .channel = 5}), {Kind::Stdio}},
        {"--stdio beats a DOOR32.SYS handle of -1", node({.given = stdio, .door32 = true, .commHandle = -1}),
         {Kind::Stdio}},
        {"--connect beats a local drop file and DOOR32.SYS",
         node({.given = connect, .dropLocal = true, .door32 = true, .commHandle = 7}), {Kind::Connect}},
        // A drop file that says local beats the drop file's handle and the configuration.
        {"a local drop file", node({.dropLocal = true, .comPort = 1, .portRate = 2400}), {Kind::None}},
        {"a local drop file on INT14/EBIOS", node({.dropLocal = true, .interfaceType = 2, .channel = 5}),
         {Kind::None}},
        // DOOR32.SYS's handle beats the configured interface; the BBS's rate stays.
        {"DOOR32.SYS handle", node({.door32 = true, .commHandle = 7, .portRate = 38400, .interfaceType = 1}),
         {Kind::Descriptor, "", 7, 0, 0, "DOOR32.SYS comm handle"}},
        {"DOOR32.SYS handle 0", node({.door32 = true, .commHandle = 0, .interfaceType = 2, .channel = 5}),
         {Kind::Stdio}},
        {"DOOR32.SYS handle -1", node({.door32 = true, .commHandle = -1}),
         {Kind::Refused, "", -1, 0, 0, "", "DOOR32.SYS comm handle -1 is not an open descriptor. A BBS that runs "
                                           "the door on standard input and output starts it with --stdio."}},
        // Then the configured interface, with the drop file's port and rate.
        {"STANDARD", node({.comPort = 2, .portRate = 38400, .comDevice = "/dev/ttyUSB0"}),
         {Kind::Com, "/dev/ttyUSB0", -1, 38400}},
        {"STANDARD without a rate", node({.comPort = 1, .portRate = 0}), {Kind::Com, "/dev/ttyS1"}},
        {"DIGIBOARD", node({.portRate = 2400, .interfaceType = 1, .channel = 3}), {Kind::Digi, "/dev/ttyD3", -1, 2400, 3}},
        {"DIGIBOARD, the sysop's pattern",
         node({.portRate = 9600, .interfaceType = 1, .channel = 12, .digiPattern = "/dev/digi/%d/tty%d"}),
         {Kind::Digi, "/dev/digi/12/tty12", -1, 9600, 12}},
        {"DIGIBOARD, a pattern without %d", node({.interfaceType = 1, .channel = 3, .digiPattern = "/dev/ttyD"}),
         {Kind::Refused, "", -1, 0, 0, "", "The DigiBoard device pattern \"/dev/ttyD\" has no %d"}},
        {"DIGIBOARD, a negative channel", node({.interfaceType = 1, .channel = -1}),
         {Kind::Refused, "", -1, 0, 0, "", "DigiBoard channel -1 (configuration line 8) is not a channel number."}},
        {"INT14/EBIOS", node({.portRate = 19200, .interfaceType = 2, .channel = 5}), {Kind::Ebios, "", -1, 19200, 5}},
        {"INT14/EBIOS on standard input and output", node({.portRate = 19200, .interfaceType = 2, .channel = 0}),
         {Kind::Ebios, "", -1, 19200, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const LineChoice got = chooseLine(c.request);
        EXPECT_EQ(got.kind, c.want.kind);
        EXPECT_EQ(got.device, c.want.device);
        EXPECT_EQ(got.fd, c.want.fd);
        EXPECT_EQ(got.rate, c.want.rate);
        EXPECT_EQ(got.channel, c.want.channel);
        EXPECT_EQ(got.origin, c.want.origin);
        EXPECT_EQ(got.why.substr(0, c.want.why.size()), c.want.why);
        EXPECT_EQ(got.why.empty(), c.want.why.empty());
        EXPECT_EQ(got.host, got.kind == Kind::Connect ? "bbs" : "");
        EXPECT_EQ(got.tcpPort, got.kind == Kind::Connect ? 2323 : 0);
    }
}

TEST(LineChoice, ComPortsCarryTheirAddresses) {
    // COM n is index n - 1; lines 3 and 4 go with it (the driver keeps COM1's and COM2's own).
    const LineChoice com3 = chooseLine(node({.comPort = 3, .portRate = 2400, .comIrq = 5, .comBase = 0x3E8}));
    EXPECT_EQ(com3.comIndex, 2);
    EXPECT_EQ(com3.irq, 5);
    EXPECT_EQ(com3.base, 0x3E8);
    const LineChoice digi = chooseLine(node({.interfaceType = 1, .digiMemory = 0xD000, .digiPort = 0x108, .channel = 1}));
    EXPECT_EQ(digi.digiMemory, 0xD000);
    EXPECT_EQ(digi.digiPort, 0x108);
}
