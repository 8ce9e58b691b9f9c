// The daily log-on file: one line per visit to the door today, and a caller's count of them.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "host/clock.h"

// MM-DD-YYYY.
std::string dateText(const host::LocalTime& t);
// HH:MM:SS, 24-hour; hundredths of 50 or more round the seconds up, carrying on.
std::string timeText(const host::LocalTime& t);
// "MM-DD-YYYY NAME Logged On  at HH:MM:SS" (no line break).
std::string logonLine(const host::LocalTime& t, std::string_view userName);
// The parts of a log-on line (without its line break); false for any other line. The name is
// everything between the date's blank and " Logged On  at ", whatever it holds.
struct LogonEntry {
    std::string_view date, name, time;
};
bool parseLogonLine(std::string_view line, LogonEntry& entry);
// True when line (without its line break) is a log-on line whose name part is exactly userName.
bool isLogonLineOf(std::string_view line, std::string_view userName);

// Reads a log-on file from its start, line by line: each line without its line break (and the
// CR before it), or cut after `longest` bytes (`cut`, nothing taken off). 0, or the errno of a
// failed read; `endsWithBreak` says whether the last byte is a line break (so for an empty file).
int readLogLines(int fd, size_t longest, const std::function<void(std::string_view line, bool cut)>& onLine,
                 bool& endsWithBreak);

// Logs this visit in the file (started afresh on a new day) and gives the number of today's
// visits of userName, this one included. All under one lock on the file.
void LOGONLOG(const std::string& fileName, const std::string& userName, int16_t& count);
