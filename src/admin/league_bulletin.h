// The league's standings: every board's players ranked together, as a text bulletin for the
// BBS (ASCII, or ANSI in code page 437) or a web page; and the web page of one board alone.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "admin/league_table.h"

namespace league {

// A line of a standings page. Texts are UTF-8 with no control character left in them.
struct Row {
    int32_t rank = 0;
    std::string alias, board;
    int32_t total = 0;
    std::string lastPlayed;  // MM-DD-YYYY as the door shows it, or empty
};

// Every board's players, best total first; equal totals share a rank and are ordered by alias,
// then board address, so every board that holds the same packets prints the same standings.
std::vector<Row> standings(const Table& t, size_t limit);

// The text bulletins' dress, shared by the board's own and the league's: ANSI colour with code
// page 437 box pieces and rules, or plain ASCII.
struct TextStyle {
    bool ansi;
    std::string colour(const char* sgr) const { return ansi ? std::string("\x1b[") + sgr + "m" : std::string(); }
    std::string piece(char cp437, char ascii) const { return std::string(1, ansi ? cp437 : ascii); }
    std::string rule(int n) const;  // n of the single horizontal line
};
// The opening of a text bulletin: a blank line, then the title and the line under it centred in
// a double box 74 columns wide, and a blank line after it.
std::string titleBox(const TextStyle& s, const std::string& title, const std::string& sub);

enum class Form { ascii, ansi, html };
// The league bulletin: CR LF lines of at most 79 columns for ascii and ansi, a page for html.
std::string leagueBulletin(const std::vector<Row>& rows, size_t boards, Form form, const std::string& today);
// One self-contained page (inline style, UTF-8, no script); `withBoard` adds the board column.
std::string htmlPage(const std::string& title, const std::string& subtitle, const std::vector<Row>& rows, bool withBoard);
// MM-DD-YYYY for a packet's YYYY-MM-DD.
std::string doorDate(const std::string& iso);

}  // namespace league
