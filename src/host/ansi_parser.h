// Byte-level parser for the ANSI.SYS dialect a DOS console understands.
// It only splits the stream into events; what they mean is the sink's business.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace host {

struct AnsiSink {
    virtual ~AnsiSink() = default;
    virtual void print(uint8_t glyph) = 0;   // any byte that is not a control or part of a sequence
    // A run of such bytes. beforeByte() is not called for them: a sink that needs it per byte
    // keeps this default.
    virtual void printRun(const uint8_t* glyphs, size_t n) {
        for (size_t i = 0; i < n; ++i) {
            if (i) beforeByte();
            print(glyphs[i]);
        }
    }
    virtual void control(uint8_t c) = 0;     // BEL, BS, TAB, LF, CR
    // A complete CSI sequence: up to kMaxParams numeric parameters (-1 = omitted).
    virtual void csi(char final, const int* params, int count) = 0;
    // Called before every byte is taken in, whatever it turns out to be.
    virtual void beforeByte() {}
};

struct AnsiParser {
    static constexpr int kMaxParams = 16;
    static constexpr int kMaxMusic = 1024;  // a music string longer than this is dropped, not kept
    enum class State : uint8_t { Ground, Escape, CsiEntry, CsiParam, Music };
    State state = State::Ground;
    int params[kMaxParams] = {};
    int count = 0;
    int musicLength = 0;

    void push(std::string_view bytes, AnsiSink& sink);
    void reset() { *this = AnsiParser{}; }
};

}  // namespace host
