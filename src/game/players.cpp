#include "game/players.h"

#include <algorithm>
#include <initializer_list>

#include "doorkit/kit.h"
#include "driver/console.h"
#include "game/main_state.h"
#include "host/ascii_text.h"
#include "host/machine.h"
#include "present/boxes.h"
#include "present/key_input.h"
#include "present/logonlog.h"
#include "present/text_helpers.h"

PlayerState players;

void resetPlayerState() { players = PlayerState{}; }

namespace {
constexpr const char* kLabel = colour::whiteOnBlue;
constexpr const char* kValue = colour::yellowOnBlue;

// The name the records are kept under: the caller's name cut at 30.
std::string keyName() { return spaceFilled(mainState.playerName, 30); }

void NewPlayerDialogue() {
    CENTERAT("\xFE Adding A New Player \xFE", 2, colour::whiteOnMagenta, 80);
    BOXDRAW(4, 20, 6, 60, 3, colour::dimMagentaOnGrey);
    CENTERAT(caller.userName, 5, colour::dimBlueOnGrey, 80);
    for (;;) {
        CONGOTOWRITE(8, 22, std::string(colour::cyan) + "Do You Want To Use An Alias?" + colour::yellow + " (Y/N)");
        int16_t key = 0;
        // A sysop status-line key is no answer: the question stays.
        while (WAITKEY(key) == kStatusLinesRedrawn) {
        }
        CONGOTOWRITE(8, 22, std::string(40, ' '));
        if (key < 0 || key > 255 || host::asciiUpper(key) != 'Y') {
            players.playerAlias = caller.userName;
            return;
        }
        BOXDRAW(10, 20, 12, 60, 3, colour::yellowOnBlue);
        CENTERAT("\xDD Enter Your Alias \xDE", 10, colour::yellowOnBlue, 80);
        CENTERAT(std::string(30, '\xB1'), 11, colour::blueOnGrey, 80);
        CONGOTO(11, 26);
        std::string field(30, ' ');
        GETFIELD(field, colour::yellowOnBlue);
        if (!host::trimBlanks(field).empty()) {
            players.playerAlias = field;
            return;
        }
    }
}

void RecordScreen() {
    const PlayerRecord& r = players.buffer;
    CENTERAT("\xFE Your Record Setting \xFE", 6, kValue, 80);
    BOXDRAW(8, 15, 13, 65, 3, colour::greyOnBlue);
    const std::string values[4] = {caller.userName, std::string(host::trimBlanks(std::string_view(r.alias, 30))),
                                   std::string(r.lastPlayed, 10), std::to_string(r.totalScore)};
    const char* labels[4] = {"   Your Are : ", " Alias Name : ", "Last Played : ", "      Score : "};
    for (int i = 0; i < 4; ++i)
        CONGOTOWRITE(static_cast<int16_t>(9 + i), 17, std::string(kLabel) + labels[i] + kValue + values[i]);
}

// A closing screen: centred lines, a key, and back to the BBS.
struct ClosingLine {
    const char* text;
    int16_t row;
    const char* sgr;
};
[[noreturn]] void SayAndLeave(std::initializer_list<ClosingLine> lines) {
    for (const ClosingLine& l : lines) CENTERAT(l.text, l.row, l.sgr, 80);
    CONGOTO(22, 27);
    ANYKEY();
    LEAVE();
}

void RefuseOverLimit() {
    SayAndLeave({{"Sorry You Have Played The", 16, colour::white},
                 {"Maximum Number Of Games Allowed", 17, colour::white},
                 {"For Today.", 18, colour::white},
                 {"Thanks For Playing, And Call Back tomorrow.", 19, colour::green}});
}

// A caller without a name would be a new blank record on every game, a player no one can
// find again. The local log-in asks until a name is typed; a BBS cannot be asked, so the caller
// is told why and sent back.
void RefuseBlankName() {
    logFault("the caller has no name (the drop file's name is blank): sent back to the BBS");
    SayAndLeave({{"Your BBS Gave No Name For You.", 10, colour::white},
                 {"A Player Needs A Name To Keep A Score.", 11, colour::white},
                 {"Please Tell The Sysop.", 12, colour::green}});
}

}  // namespace

bool LookUpPlayer() {
    PlayerFile pf;
    openPlayerFile(pf);
    lockPlayerFile(pf, false);
    // A size off the record grid: a write cut short (a crash, a full disk) left a fragment. Said
    // once per call; the fragment is no player, and it is kept aside and cut off before a new
    // record goes in (RecordGame).
    const int64_t size = playerFileSize(pf);
    if (size % static_cast<int64_t>(kPlayerRecordSize) != 0) {
        logFault(std::string(kPlayerFileName) + " is " + std::to_string(size) + " bytes, not a whole number of " +
                 std::to_string(kPlayerRecordSize) + "-byte records: its last " +
                 std::to_string(size % static_cast<int64_t>(kPlayerRecordSize)) + " bytes are a fragment");
    }
    PlayerRecord found;
    const int32_t recNo = findPlayerRecord(pf, keyName(), found);
    if (recNo != 0) {
        players.buffer = found;
        players.playerAlias.assign(found.alias, 30);
        players.playerRecNo = recNo;
    } else {
        players.playerRecNo = playerRecordCount(pf) + 1;
    }
    closePlayerFile(pf);
    return recNo != 0;
}

void FindOrAddPlayer() {
    CLEARSCR();
    if (host::trimBlanks(caller.userName).empty()) RefuseBlankName();
    if (LookUpPlayer()) {
        RecordScreen();
    } else {
        NewPlayerDialogue();
    }
    int16_t visits = 0;
    LOGONLOG(kLogonFileName, caller.userName, visits);
    if (config.maxPlays < visits) RefuseOverLimit();
    CONGOTO(23, 27);
    ANYKEY();
}

void RecordGame(int32_t gameScore) {
    PlayerFile pf;
    openPlayerFile(pf);
    lockPlayerFile(pf, true);
    const std::string name = keyName();
    PlayerRecord found;
    int32_t recNo = findPlayerRecord(pf, name, found);
    // A record found in another letter case keeps the spelling it was stored with; one found
    // through bytes a name is no longer read with takes the name as read, so they leave the file.
    bool keepStoredName = false;
    if (recNo != 0) {
        players.buffer = found;
        const std::string_view stored(found.name, 30);
        keepStoredName = host::trimBlanks(stored) != host::trimBlanks(name) &&
                         std::none_of(stored.begin(), stored.end(),
                                      [](char c) { return readsAsMark(static_cast<uint8_t>(c)); });
    } else {
        // Appended at the end of the whole records: a torn last record is kept aside and cut
        // off first, so its bytes never become part of this record or of one between.
        if (const std::string cut = cutTornRecord(pf, host::machine.clock->now()); !cut.empty()) logFault(cut);
        recNo = playerRecordCount(pf) + 1;
        players.buffer = PlayerRecord{};
    }
    PlayerRecord& r = players.buffer;
    if (!keepStoredName) name.copy(r.name, 30);
    spaceFilled(players.playerAlias, 30).copy(r.alias, 30);
    dateText(host::machine.clock->now()).copy(r.lastPlayed, 10);
    r.totalScore = addToTotal(r.totalScore, gameScore);
    writePlayerRecord(pf, recNo, r);
    players.playerRecNo = recNo;
    closePlayerFile(pf);
}
