#include "game/scoreboard.h"

#include <string>
#include <vector>

#include "doorkit/kit.h"
#include "driver/console.h"
#include "game/player_file.h"
#include "game/players.h"
#include "host/ascii_text.h"
#include "present/boxes.h"
#include "present/text_helpers.h"

namespace {
constexpr int16_t kLinesPerPage = 10;
// Records read under one shared lock; the lock is given back before any line is shown, so a
// caller who leaves a page standing never holds up another node's game.
constexpr int32_t kChunk = 256;

std::string scoreText(int32_t total) {
    std::string digits = std::to_string(total);
    if (digits.size() < 10) digits.insert(0, 10 - digits.size(), ' ');
    return digits;
}

std::string scoreLine(const PlayerRecord& r, int32_t recNo, std::string_view ownName) {
    // The caller's own line: his name, or the record the look-up found for him in another case.
    const std::string_view name = host::trimBlanks(std::string_view(r.name, 30));
    const bool own = name == ownName || (recNo == players.playerRecNo && host::equalsIgnoringAsciiCase(name, ownName));
    std::string line = own ? colour::cyan : colour::white;
    line.append(20, ' ');
    line.append(r.alias, 30);
    line += own ? colour::magenta : colour::green;
    line += "  ";
    line += scoreText(r.totalScore);
    return line;
}

void NextPage() {
    NEWLINES(2);
    ANYKEY();
    for (int16_t row = 8; row <= 17; ++row) CONGOTOWRITE(row, 1, std::string(70, ' '));
    CONGOTO(8, 1);
}
}  // namespace

void ShowScoreboard() {
    ANSIOUT(colour::grey);
    CLEARSCR();
    BOXDRAW(1, 28, 3, 52, 3, colour::dimBlueOnGrey);
    CENTERAT("MOSSCARD SCOREBOARD", 2, colour::yellowOnGrey, 80);
    CONGOTOWRITE(5, 1, colour::white + std::string(20, ' ') + "Player" + colour::green + std::string(27, ' ') + " Score ");
    CONGOTOWRITE(6, 1, colour::yellow + std::string(20, ' ') + std::string(30, '\xDC') + "  " + std::string(10, '\xDC'));
    ANSIOUT(colour::white);
    NEWLINES(2);

    // The caller's records are kept under the name cut at 30; compare with that.
    const std::string ownName(host::trimBlanks(spaceFilled(caller.userName, 30)));
    PlayerFile pf;
    openPlayerFile(pf);
    std::vector<char> chunk(static_cast<size_t>(kChunk) * kPlayerRecordSize);
    int16_t onPage = 0;
    for (int32_t next = 1;; next += kChunk) {
        lockPlayerFile(pf, false);
        const int32_t held = readPlayerRecords(pf, next, kChunk, chunk.data());
        unlockPlayerFile(pf);
        for (int32_t i = 0; i < held; ++i) {
            players.buffer = decodePlayerRecord(chunk.data() + static_cast<size_t>(i) * kPlayerRecordSize);
            if (!holdsPlayer(players.buffer)) continue;
            const std::string line = scoreLine(players.buffer, next + i, ownName);
            if (onPage == kLinesPerPage) {
                NextPage();
                onPage = 0;
            }
            SAYLINE(line, 0, 1);
            ++onPage;
        }
        if (held < kChunk) break;
    }
    closePlayerFile(pf);
    CONGOTO(23, 27);
    ANYKEY();
}
