// What a node and a sysop's watch say to each other, one message per packet (SOCK_SEQPACKET).
//
// Door to watcher: a hello on connection ('H': version, node, the caller's name), then, once the
// watcher asks to attach, a snapshot ('S') and after it only the changes ('D'); 'X' with a text
// ends the watch with a reason. Screen messages are little programs of operations on the
// watcher's copy of the page:
//   'P' row col       the write position (0-based)
//   'A' attr          the attribute of the glyphs that follow
//   'T' n glyphs...   n glyphs (1-80) at the position, rightwards, never past the row's end
//   'C' row col on    the cursor, and whether it shows
//   'B' n             the page rang its bell n times
// A snapshot starts from a blank page (spaces in the plain attribute), so it carries only what
// is not blank.
//
// Watcher to door: 'A' (attach: send me the page) and 'K' with a key word (scan x 256 + char,
// little-endian). Anything else ends that watch.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "host/bios_keys.h"
#include "host/text_screen.h"

namespace host {

inline constexpr uint8_t kWatchVersion = 1;
// No message is longer: a snapshot where every cell has its own attribute is about 10 KB.
inline constexpr size_t kWatchMaxMessage = 16384;
// The watcher's longest message; a longer one is hostile.
inline constexpr size_t kWatchMaxRequest = 3;
// F5 would start the sysop's shell where the door runs, out of the watcher's sight (on a door
// whose standard input is the caller's line, on the caller's side): it never passes a watch.
inline constexpr uint16_t kWatchShellKey = bioskey::f5;
// Ends a watch and leaves the door running: Ctrl-] (scan code of "]", character 29), which the
// door gives no meaning.
inline constexpr uint16_t kWatchDetachKey = 0x1B1D;

// The socket of node N in the door's directory.
std::string watchSocketName(int node);

std::string watchHello(int node, std::string_view callerName);
struct WatchHello {
    int node = 0;
    std::string callerName;
};
bool readWatchHello(std::string_view message, WatchHello& out);

// The changes that turn `from` into `to` ('D'), or the whole of `to` ('S').
std::string watchChanges(const TextScreen& from, const TextScreen& to);
std::string watchSnapshot(const TextScreen& to);
// Applies an 'S' or 'D' message to a watcher's copy of the page. False, with the copy in an
// unspecified but valid state, for anything malformed.
bool applyWatchScreen(TextScreen& copy, std::string_view message);

std::string watchNotice(std::string_view text);  // 'X'

// The watcher's requests.
std::string watchAttachRequest();
std::string watchKeyRequest(uint16_t word);
struct WatchRequest {
    enum Kind : uint8_t { Bad, Attach, Key } kind = Bad;
    uint16_t word = 0;
};
WatchRequest readWatchRequest(std::string_view message);

// True when the process at the other end of the connected socket runs as this process's user or
// as root: the only ones a door lets watch, and the only doors a watch believes.
bool peerIsOwnUserOrRoot(int fd);

}  // namespace host
