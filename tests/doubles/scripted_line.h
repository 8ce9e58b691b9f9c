// A caller's line played from a script: what the caller types is fed in, what the door sends is
// kept, and the carrier falls when the test says so.
#pragma once
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <string_view>

#include "host/caller_line.h"

namespace host {

struct ScriptedLine final : CallerLine {
    std::deque<uint8_t> incoming;
    std::string sent;       // everything the door sent, in order
    int sends = 0;          // how many send() calls reached the line
    bool up = true;
    bool closed = false;
    long dropAfter = -1;    // carrier falls once this many bytes have been sent
    std::function<void()> onSend;  // called as each send arrives: a test's look at that moment

    void feed(std::string_view bytes) { incoming.insert(incoming.end(), bytes.begin(), bytes.end()); }
    bool carrier() override { return up; }
    size_t receive(uint8_t* buf, size_t max) override {
        size_t n = 0;
        while (n < max && !incoming.empty()) {
            buf[n++] = incoming.front();
            incoming.pop_front();
        }
        return n;
    }
    bool send(const uint8_t* data, size_t length) override {
        if (!up) return false;
        ++sends;
        if (onSend) onSend();
        sent.append(reinterpret_cast<const char*>(data), length);
        if (dropAfter >= 0 && static_cast<long>(sent.size()) >= dropAfter) up = false;
        return true;
    }
    void close() override { closed = true; }
};

}  // namespace host
