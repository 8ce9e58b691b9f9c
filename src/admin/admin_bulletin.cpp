// bulletin [--top N] [--ascii | --ansi | --html] [-o FILE]: the best players as a text file that
// a BBS shows before or after the door. ANSI colour in code page 437, or plain ASCII; lines end
// in CR LF, and no line is wider than 79 columns, so no terminal wraps one. Or a web page.
#include <charconv>

#include "admin/admin.h"
#include "admin/admin_check.h"
#include "admin/admin_store.h"
#include "admin/admin_text.h"
#include "admin/league_bulletin.h"
#include "host/ascii_text.h"
#include "present/logonlog.h"

namespace {

// A name for every caller's terminal: no byte a terminal would act on, and only ASCII when the
// bulletin is ASCII. The glyphs below 32 that names may hold go as '?' too: the BBS shows the
// file through its own display code, and some take such bytes as their colour codes.
std::string safeText(std::string_view bytes, bool ansi) {
    std::string out(host::trimBlanks(bytes));
    for (char& c : out) {
        const auto b = static_cast<uint8_t>(c);
        if (!isNameByte(b) || b < 32 || (!ansi && b >= 0x7F)) c = '?';
    }
    return out;
}

std::string bulletinText(const PlayerTable& table, long top, const league::TextStyle& s, const std::string& today) {
    const std::vector<RankedPlayer> ranked = rankPlayers(table, static_cast<size_t>(top));
    const size_t shown = ranked.size();
    const std::string nl = "\r\n";
    const std::string sub = shown == 0 ? "No one has played yet" : "The top " + std::to_string(shown) + " on " + today;
    std::string out = league::titleBox(s, "MOSSCARD SCOREBOARD", sub);
    if (shown > 0) {
        char line[160];
        std::snprintf(line, sizeof line, "      %4s   %-30s   %11s   %-11s", "RANK", "PLAYER", "SCORE", "LAST PLAYED");
        out += s.colour("0;1;36") + line + nl;
        out += s.colour("0;36") + "      " + s.rule(4) + "   " + s.rule(30) + "   " + s.rule(11) + "   " + s.rule(11) + nl;
        for (size_t i = 0; i < shown; ++i) {
            const PlayerRecord r = table.record(ranked[i].recNo);
            std::snprintf(line, sizeof line, "%4d", ranked[i].rank);
            out += "      " + s.colour("0;1;33") + line + "   " + s.colour("0;1;37");
            const std::string alias = safeText(std::string_view(r.alias, 30), s.ansi);
            out += alias + std::string(30 - alias.size(), ' ');
            std::snprintf(line, sizeof line, "   %11d   ", r.totalScore);
            out += s.colour("0;1;32") + line + s.colour("0;36") + safeText(std::string_view(r.lastPlayed, 10), s.ansi) + nl;
        }
    }
    return out + s.colour("0") + nl;
}

// The same standings as a page for the BBS's web site, the names in UTF-8.
std::string bulletinHtml(const PlayerTable& table, long top, const std::string& today) {
    std::vector<league::Row> rows;
    for (const RankedPlayer& p : rankPlayers(table, static_cast<size_t>(top))) {
        const PlayerRecord r = table.record(p.recNo);
        rows.push_back({p.rank, utf8Text(safeText(std::string_view(r.alias, 30), true)), "", r.totalScore,
                        utf8Text(safeText(std::string_view(r.lastPlayed, 10), true))});
    }
    const std::string sub = rows.empty() ? "No one has played yet" : "The top " + std::to_string(rows.size()) + " on " + today;
    return league::htmlPage("MOSSCARD SCOREBOARD", sub, rows, false);
}
}  // namespace

int adminBulletin(AdminContext& ctx, const std::vector<std::string>& args) {
    return guarded(ctx, [&] {
        long top = 10;
        int ansi = -1;
        bool html = false;
        std::string output;
        for (size_t i = 0; i < args.size(); ++i) {
            const std::string& a = args[i];
            if (a == "--ascii" || a == "--ansi" || a == "--html") {
                const int want = a == "--ansi" ? 1 : a == "--ascii" ? 0 : 2;
                if ((ansi >= 0 && ansi != want) || (html && want != 2))
                    throw AdminError{adminexit::usage, "bulletin: --ascii, --ansi and --html exclude each other"};
                if (want == 2) html = true;
                else ansi = want;
            } else if ((a == "--top" || a == "-o") && i + 1 < args.size()) {
                const std::string& v = args[++i];
                if (a == "-o") {
                    output = v;
                    continue;
                }
                const auto [p, ec] = std::from_chars(v.data(), v.data() + v.size(), top);
                if (ec != std::errc{} || p != v.data() + v.size() || top < 1)
                    throw AdminError{adminexit::usage, "bulletin: --top needs a number of players from 1 up, not \"" + v + "\""};
            } else {
                throw AdminError{adminexit::usage, "bulletin: " + (a == "--top" || a == "-o" ? a + " needs a value" : "unknown option " + a)};
            }
        }
        if (!output.empty()) output = givenPath(ctx, output);
        enterDoorDirectory(ctx);
        const PlayerTable table = readPlayers(ctx);
        const std::string today = dateText(ctx.clock->now());
        const std::string text = html ? bulletinHtml(table, top, today) : bulletinText(table, top, league::TextStyle{ansi != 0}, today);
        if (output.empty()) {
            std::fwrite(text.data(), 1, text.size(), ctx.out);
        } else {
            writeWholeFile(output, output, text);
        }
        return warnOfProblems(ctx, table) ? adminexit::found : adminexit::ok;
    });
}
