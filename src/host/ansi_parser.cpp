#include "host/ansi_parser.h"

namespace host {

namespace {
bool isControl(uint8_t b) { return b == 7 || b == 8 || b == 9 || b == 10 || b == 13; }
constexpr int kParamCap = 9999;  // keeps a flood of digits from overflowing

// What a byte does in the ground state, one byte at a time: where a sequence was cut short the
// byte that cut it is taken afresh, so every state hands it back here.
void ground(AnsiParser::State& state, uint8_t b, AnsiSink& sink) {
    if (b == 0x1B) {
        state = AnsiParser::State::Escape;
    } else if (isControl(b)) {
        sink.control(b);
    } else {
        sink.print(b);
    }
}
}  // namespace

void AnsiParser::push(std::string_view bytes, AnsiSink& sink) {
    const auto* data = reinterpret_cast<const uint8_t*>(bytes.data());
    const size_t size = bytes.size();
    for (size_t i = 0; i < size; ++i) {
        const uint8_t b = data[i];
        sink.beforeByte();
        switch (state) {
        case State::Ground:
            if (b != 0x1B && !isControl(b)) {
                // Plain text is most of what a door writes: hand it over a run at a time.
                size_t end = i + 1;
                while (end < size && data[end] != 0x1B && !isControl(data[end])) ++end;
                sink.printRun(data + i, end - i);
                i = end - 1;
            } else {
                ground(state, b, sink);
            }
            break;
        case State::Escape:
            if (b == '[') {
                state = State::CsiEntry;
                count = 0;
                params[0] = -1;
            } else {
                // ANSI.SYS knows no other escapes: show both bytes as they are.
                state = State::Ground;
                sink.print(0x1B);
                ground(state, b, sink);
            }
            break;
        case State::CsiEntry:
            // ANSI music: ESC [ M... (or N...) up to byte 0x0E, e.g. "ESC[MBT180..." + 0x0E.
            if (b == 'M' || b == 'N') {
                state = State::Music;
                musicLength = 0;
                break;
            }
            state = State::CsiParam;
            [[fallthrough]];
        case State::CsiParam:
            if (b >= '0' && b <= '9') {
                if (count == 0) count = 1;
                int& p = params[count - 1];
                p = (p < 0 ? 0 : p) * 10 + (b - '0');
                if (p > kParamCap) p = kParamCap;
            } else if (b == ';') {
                if (count == 0) count = 1;
                if (count < kMaxParams) params[count++] = -1;
            } else if (b == '=' || b == '?' || b == ' ') {
                // private markers: accepted and ignored
            } else if (b >= 0x40 && b <= 0x7E) {
                state = State::Ground;
                sink.csi(static_cast<char>(b), params, count);
            } else {
                // a control or stray byte aborts the sequence, as a console would
                state = State::Ground;
                ground(state, b, sink);
            }
            break;
        case State::Music:
            if (b == 0x0E || ++musicLength > kMaxMusic) state = State::Ground;
            break;
        }
    }
}

}  // namespace host
