// The caller's line as the serial driver sees it: bytes in, bytes out, and the carrier.
// The real Linux lines (tty, socket, stdio) implement this; tests use ScriptedLine.
#pragma once
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <string>

namespace host {

struct CallerLine {
    virtual ~CallerLine() = default;
    // Is the caller still there? Only what the line already knows; never blocks.
    virtual bool carrier() = 0;
    // Takes up to `max` received bytes without blocking; 0 when none wait.
    virtual size_t receive(uint8_t* buf, size_t max) = 0;
    // Sends every byte or gives up on a dead line (returns false: the carrier is gone).
    virtual bool send(const uint8_t* data, size_t length) = 0;
    // Descriptor to block on while waiting; -1 when there is none.
    virtual int pollFd() const { return -1; }
    // True when the line already took in bytes it has not handed out (a send took them while
    // it waited for room): they wait whatever the descriptor says.
    virtual bool holding() const { return false; }
    // Lets the line go without hanging up the caller.
    virtual void close() {}
};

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
