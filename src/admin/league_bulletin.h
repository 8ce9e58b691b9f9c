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

enum class Form { ascii, ansi, html };
// The league bulletin: CR LF lines of at most 79 columns for ascii and ansi, a page for html.
std::string leagueBulletin(const std::vector<Row>& rows, size_t boards, Form form, const std::string& today);
// One self-contained page (inline style, UTF-8, no script); `withBoard` adds the board column.
std::string htmlPage(const std::string& title, const std::string& subtitle, const std::vector<Row>& rows, bool withBoard);
// MM-DD-YYYY for a packet's YYYY-MM-DD.
std::string doorDate(const std::string& iso);

}  // namespace league
