// The screen library: "graphic.ndx" names each screen and gives its place in "graphic.dat".
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

inline constexpr const char* kScreenIndex = "graphic.ndx";
inline constexpr const char* kScreenData = "graphic.dat";
inline constexpr size_t kScreenNameField = 12;  // an 8.3 name
inline constexpr int32_t kMaxScreenLength = 32767;

struct ScreenEntry {
    std::string name;  // as read, cut to the name field
    int32_t start = 0;  // first byte in the data file, counted from 1
    int32_t length = 0;
};

// The index read entry by entry with the comma-separated item rules: an item ends at a comma or
// a line end, leading blanks are skipped, a text item may be quoted, numbers are decimal.
struct ScreenIndex {
    std::string data;
    size_t pos = 0;
    int entriesRead = 0;

    // Only blanks and line ends are left.
    bool atEnd();
    // The next entry. One cut short is failure 62; a number too large for 32 bits, failure 6.
    ScreenEntry next();
};

ScreenIndex screenIndexOf(std::string_view bytes);

// A name as the look-up compares it: leading and trailing blanks gone, in capitals.
std::string screenKey(std::string_view name);

// The entry to show for `wanted`: the first whose whole key equals it; when none does, the first
// whose key contains it. False when no entry matches either way. Reads no further than needed.
bool lookUpScreen(ScreenIndex& index, std::string_view wanted, ScreenEntry& found);

// An entry's bytes from the data file. A start before the file (failure 63), a negative length
// (5) or one over 32,767 (6) is refused; an entry that runs past the end gives what is there.
std::string readScreenBytes(std::string_view dataFile, const ScreenEntry& e);
// The same from a data file already open.
std::string readScreenBytes(int dataFd, const ScreenEntry& e);

// The node's own temporary screen file: "screen.LOC" in local play, else "screen." and the COM
// port in three digits.
std::string screenFileName();

// Shows a screen: from the library through the node's temporary file when the index names it,
// else from a file of that name.
void SHOWSCR(std::string_view name);

// Removes the node's screen file when this run made it and it is still that file: it is made
// anew for every screen, so nothing is lost, and no node leaves one behind.
void removeScreenFile();
// Forgets which screen file this run made (a new run made none), leaving the file alone.
void forgetScreenFile();
