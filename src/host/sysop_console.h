// The sysop's side of the PC: the monitor that shows the video page, and the keyboard.
#pragma once
#include <cstdint>
#include <deque>
#include <string_view>

#include "host/text_screen.h"

namespace host {

// The BIOS type-ahead buffer: key words (scan code x 256 + character code).
struct KeyQueue {
    static constexpr size_t kCapacity = 15;  // as the BIOS buffer; a flood is dropped, not stored
    std::deque<uint16_t> words;
    void push(uint16_t word) {
        if (words.size() < kCapacity) words.push_back(word);
    }
    bool empty() const { return words.empty(); }
    bool full() const { return words.size() >= kCapacity; }
};

struct SysopConsole {
    virtual ~SysopConsole() = default;
    KeyQueue keys;

    // Moves whatever the terminal has typed into `keys`, without blocking, until it has no more.
    virtual void pump() {}
    // Descriptor to block on while waiting for a key; -1 when there is none.
    virtual int pollFd() const { return -1; }
    // Shows the page (only what changed since the last call).
    virtual void present(const TextScreen&) {}
    // A line of plain text under the page, shown at the next present() when the terminal has a
    // row below the page for it (the watch's own word to the sysop).
    virtual void footnote(std::string_view) {}
    // Hands the terminal to a child program and takes it back afterwards.
    virtual void suspend() {}
    virtual void resume() {}
    // Puts the terminal back as it was found. Safe to call twice.
    virtual void shutdown() {}
    // Nobody sees the page here (no terminal, or it hung up).
    virtual bool headless() const { return true; }
};

// Started without a terminal: nothing is shown and no key is ever typed.
struct HeadlessConsole final : SysopConsole {};

}  // namespace host
