#include "present/login.h"

#include <algorithm>

#include "doorkit/initdoor.h"
#include "driver/console.h"
#include "driver/keyboard_video.h"
#include "host/ascii_text.h"
#include "host/bios_keys.h"
#include "host/machine.h"
#include "present/boxes.h"
#include "present/key_input.h"
#include "present/text_helpers.h"

namespace {
void fillLocalCaller() {
    kit.localMode = 1;
    caller.comPort = 0;
    caller.connectRate = 2400;
    caller.nodeNumber = 1;
    caller.portRate = caller.connectRate;
    caller.pageBell = 1;
    caller.city = "MYPLACE, USA";
    caller.homePhone = kPlaceholderPhone;
    caller.businessPhone = kPlaceholderPhone;
    caller.userPass = "TULIP";
    caller.securityLevel = 110;
    caller.timesOn = 1;
    caller.lastCallDate = "04/08/92";
    caller.minutesAllowed = 60;
    caller.ansiMode = 1;
    caller.pageLength = 23;
    caller.expertMode = 1;
    caller.uploads = 0;
    caller.downloads = 0;
}
}  // namespace

int16_t DVCHECK(int16_t& flag) {
    // No multitasker on Linux asks for time slices back: a wait for a key blocks in poll().
    SCRCLEARALL();
    localScreen().write(std::string(colour::yellow) + "Not Using DesqView\r\n");
    flag = 0;
    return 0;
}

std::string CNFNAME(std::string& name, std::string_view commandLine) {
    const std::string base = name;
    const std::string line = host::asciiUpper(commandLine);
    const size_t p = line.find(host::asciiUpper(name));
    if (p != std::string::npos) {
        const size_t q = line.find(".CNF");
        if (q != std::string::npos && q > p) name = line.substr(p, q - p + 4);
    } else {
        name += "01.CNF";
    }
    if (name.size() < 4 || host::asciiUpper(name.substr(name.size() - 4)) != ".CNF")
        SAYLINE("Invalid Configure File Specification", 1, 1);
    name = host::asciiUpper(name);
    // Only names with the base in them are taken; a sysop who named another file must learn
    // which one is read instead, before its messages speak of the wrong file.
    for (size_t at = 0; at < commandLine.size();) {
        const size_t end = std::min(commandLine.find(' ', at), commandLine.size());
        const std::string_view word = commandLine.substr(at, end - at);
        const std::string upper = host::asciiUpper(word);
        if (upper.ends_with(".CNF") && !upper.ends_with(name)) {
            const std::string notice = std::string(word) + " is not used: configuration names contain " +
                                       host::asciiUpper(base) + "; using " + name;
            CONWRITELOCAL(notice + "\r\n");
            logFault(notice);
        }
        at = end + 1;
    }
    return name;
}

void LOCLOGIN(std::string_view doorTitle) {
    fillLocalCaller();
    std::string panel = colour::dimBlueOnGrey;
    const std::string banner = colour::whiteOnMagenta;
    CLEARSCR();
    CENTERAT(doorTitle, 1, panel, 80);
    CENTERAT(" \xFE PLAYING IN LOCAL MODE \xFE ", 3, banner, 80);
    BOXDRAW(5, 20, 7, 60, 3, panel);
    CENTERAT("\xDD Enter Your Name \xDE", 5, panel, 80);
    for (;;) {
        std::string field(30, ' ');
        const std::string bar(30, '\xB1');
        const int16_t column = CENTERAT(bar, 6, colour::blueOnGrey, 80);
        CONGOTO(6, column);
        panel = colour::yellowOnBlue;
        GETFIELD(field, panel);
        if (host::trimBlanks(field).empty()) continue;
        caller.userName = host::trimBlanks(field);
        ANSIOUT(colour::white);
        CENTERAT("Is This Correct <Y/n>", 9, colour::white, 80);
        int16_t key = 0;
        WAITKEY(key);
        if (key == 'N' || key == 'n') {
            CONGOTOWRITE(9, 30, std::string(21, ' '));
            continue;
        }
        if (key == keycode::enter || key == 'Y' || key == 'y') break;
    }
}
