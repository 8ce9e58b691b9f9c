#include "admin/league_bulletin.h"

#include <algorithm>

#include "host/cp437.h"
#include "host/name_bytes.h"

namespace league {
namespace {
constexpr int kInner = 70;  // the title box's inside

std::string centred(const std::string& text, int width) {
    const int room = width - static_cast<int>(text.size());
    if (room <= 0) return text.substr(0, static_cast<size_t>(width));
    return std::string(static_cast<size_t>(room / 2), ' ') + text + std::string(static_cast<size_t>(room - room / 2), ' ');
}

// Each character of valid UTF-8 as a byte the terminal can show: its code page 437 byte for
// ANSI, itself for ASCII, '?' where there is none; cut at `width` characters, filled to it.
std::string terminalText(const std::string& utf8, bool ansi, size_t width) {
    std::string out;
    for (size_t i = 0; i < utf8.size() && out.size() < width;) {
        const auto b = static_cast<uint8_t>(utf8[i]);
        const size_t len = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
        char32_t c = len == 1 ? b : b & (0x7F >> len);
        for (size_t k = 1; k < len && i + k < utf8.size(); ++k) c = (c << 6) | (static_cast<uint8_t>(utf8[i + k]) & 0x3F);
        i += len;
        const int byte = c < 0x80 ? static_cast<int>(c) : ansi ? host::typedCp437(c) : -1;
        // A printable letter can still be a byte the terminal acts on (cent is CSI in code page 437).
        out += byte >= 32 && !host::actsOnTerminal(static_cast<uint8_t>(byte)) ? static_cast<char>(byte) : '?';
    }
    out.resize(width, ' ');
    return out;
}

void appendHtml(std::string& out, const std::string& text) {
    for (char c : text) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            case '\'': out += "&#39;"; break;
            default: out += c;
        }
    }
}
}  // namespace

std::string doorDate(const std::string& iso) {
    if (iso.size() != 10) return "";
    return iso.substr(5, 2) + "-" + iso.substr(8, 2) + "-" + iso.substr(0, 4);
}

std::vector<Row> standings(const Table& t, size_t limit) {
    struct Entry {
        const Player* player;
        const std::string* address;
        const std::string* board;
    };
    std::vector<Entry> all;
    for (const auto& [address, b] : t.boards)
        for (const Player& p : b.parsed.players) all.push_back({&p, &address, &b.parsed.board});
    auto before = [](const Entry& a, const Entry& b) {
        if (a.player->total != b.player->total) return a.player->total > b.player->total;
        if (a.player->alias != b.player->alias) return a.player->alias < b.player->alias;
        return *a.address < *b.address;
    };
    const size_t wanted = std::min(limit, all.size());
    std::partial_sort(all.begin(), all.begin() + static_cast<std::ptrdiff_t>(wanted), all.end(), before);
    std::vector<Row> rows(wanted);
    for (size_t i = 0; i < wanted; ++i) {
        const Player& p = *all[i].player;
        const bool tie = i > 0 && p.total == all[i - 1].player->total;
        rows[i] = {tie ? rows[i - 1].rank : static_cast<int32_t>(i + 1), p.alias, *all[i].board, p.total, doorDate(p.lastPlayed)};
    }
    return rows;
}

std::string TextStyle::rule(int n) const {
    std::string out;
    for (int i = 0; i < n; ++i) out += ansi ? "\xC4" : "-";
    return out;
}

std::string titleBox(const TextStyle& s, const std::string& title, const std::string& sub) {
    const std::string nl = "\r\n", bar = s.ansi ? std::string(kInner, '\xCD') : std::string(kInner, '-');
    std::string out = s.colour("0") + nl;
    out += s.colour("0;1;33") + "    " + s.piece('\xC9', '+') + bar + s.piece('\xBB', '+') + nl;
    auto inside = [&](const std::string& text, const char* sgr) {
        return "    " + s.piece('\xBA', '|') + s.colour(sgr) + centred(text, kInner) + s.colour("0;1;33") +
               s.piece('\xBA', '|') + nl;
    };
    out += inside(title, "0;1;37") + inside(sub, "0;36");
    return out + "    " + s.piece('\xC8', '+') + bar + s.piece('\xBC', '+') + nl + nl;
}

std::string leagueBulletin(const std::vector<Row>& rows, size_t boards, Form form, const std::string& today) {
    const std::string sub = rows.empty() ? "No one has played yet"
                                         : "The top " + std::to_string(rows.size()) + " of " + std::to_string(boards) +
                                               (boards == 1 ? " board on " : " boards on ") + today;
    if (form == Form::html) return htmlPage("MOSSCARD LEAGUE", sub, rows, true);
    const TextStyle s{form == Form::ansi};
    const std::string nl = "\r\n";
    std::string out = titleBox(s, "MOSSCARD LEAGUE", sub);
    if (rows.empty()) return out + s.colour("0") + nl;
    char line[160];
    std::snprintf(line, sizeof line, " %4s  %-30s  %-15s %11s  %-10s", "RANK", "PLAYER", "BOARD", "SCORE", "LAST PLAYED");
    out += s.colour("0;1;36") + line + nl;
    out += s.colour("0;36") + " " + s.rule(4) + "  " + s.rule(30) + "  " + s.rule(15) + " " + s.rule(11) + "  " + s.rule(11) + nl;
    for (const Row& r : rows) {
        std::snprintf(line, sizeof line, " %4d  ", r.rank);
        out += s.colour("0;1;33") + line + s.colour("0;1;37") + terminalText(r.alias, s.ansi, 30) + "  ";
        out += s.colour("0;33") + terminalText(r.board, s.ansi, 15);
        std::snprintf(line, sizeof line, " %11d  ", r.total);
        out += s.colour("0;1;32") + line + s.colour("0;36") + (r.lastPlayed.empty() ? "-" : r.lastPlayed) + nl;
    }
    return out + s.colour("0") + nl;
}

std::string htmlPage(const std::string& title, const std::string& subtitle, const std::vector<Row>& rows, bool withBoard) {
    std::string out;
    out.reserve(1024 + rows.size() * 160);
    out += "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
           "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n<title>";
    appendHtml(out, title);
    out += "</title>\n<style>\n"
           "body{background:#000;color:#aaa;font-family:\"DejaVu Sans Mono\",\"Courier New\",monospace;margin:2em}\n"
           "header{border:4px double #ff5;max-width:60em;margin:0 auto 1.5em;padding:.5em;text-align:center}\n"
           "h1{color:#fff;font-size:1.4em;margin:.2em 0;letter-spacing:.2em}\n"
           "header p{color:#0aa;margin:.2em 0}\n"
           "table{border-collapse:collapse;margin:0 auto;max-width:60em;width:100%}\n"
           "th{color:#5ff;text-align:left;border-bottom:1px solid #0aa;padding:.2em .8em}\n"
           "td{padding:.15em .8em;white-space:pre}\n"
           ".rank{color:#ff5;text-align:right}.alias{color:#fff}.board{color:#aa5}\n"
           ".score{color:#5f5;text-align:right}.date{color:#0aa}\n"
           "th.rank,th.score{text-align:right}\n"
           "</style>\n</head>\n<body>\n<header><h1>";
    appendHtml(out, title);
    out += "</h1><p>";
    appendHtml(out, subtitle);
    out += "</p></header>\n";
    if (!rows.empty()) {
        out += "<table>\n<thead><tr><th class=\"rank\">Rank</th><th>Player</th>";
        if (withBoard) out += "<th>Board</th>";
        out += "<th class=\"score\">Score</th><th>Last played</th></tr></thead>\n<tbody>\n";
        for (const Row& r : rows) {
            out += "<tr><td class=\"rank\">" + std::to_string(r.rank) + "</td><td class=\"alias\">";
            appendHtml(out, r.alias);
            if (withBoard) {
                out += "</td><td class=\"board\">";
                appendHtml(out, r.board);
            }
            out += "</td><td class=\"score\">" + std::to_string(r.total) + "</td><td class=\"date\">";
            appendHtml(out, r.lastPlayed.empty() ? "-" : r.lastPlayed);
            out += "</td></tr>\n";
        }
        out += "</tbody>\n</table>\n";
    }
    return out + "</body>\n</html>\n";
}

}  // namespace league
