#include "driver/caller_utf8.h"

#include "host/cp437.h"

namespace {
bool staysRaw(uint8_t b) {
    return b == 0x00 || b == 0x07 || b == 0x08 || b == 0x09 || b == 0x0A || b == 0x0C || b == 0x0D ||
           b == 0x0E || b == 0x1B || (b >= 0x20 && b < 0x7F);
}
}  // namespace

std::string toCallerUtf8(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size() + bytes.size() / 2);
    for (char ch : bytes) {
        const auto b = static_cast<uint8_t>(ch);
        if (staysRaw(b)) {
            out += ch;
        } else {
            out += host::cp437ToUtf8(b);
        }
    }
    return out;
}

size_t fromCallerUtf8(uint8_t* data, size_t length, uint32_t& code, int& pending) {
    size_t kept = 0;
    for (size_t i = 0; i < length; ++i) {
        const uint8_t b = data[i];
        if (pending > 0 && (b & 0xC0) == 0x80) {
            code = (code << 6) | (b & 0x3F);
            // An ASCII character spelt in more bytes than one is malformed: it must not slip a
            // control key past the decoder.
            if (--pending == 0 && code >= 0x80) {
                const int c = host::typedCp437(code);
                if (c >= 0) data[kept++] = static_cast<uint8_t>(c);
            }
            continue;
        }
        pending = 0;  // whatever was half-read is broken off by this byte
        if (b < 0x80) {
            data[kept++] = b;
        } else if ((b & 0xE0) == 0xC0) {
            code = b & 0x1F;
            pending = 1;
        } else if ((b & 0xF0) == 0xE0) {
            code = b & 0x0F;
            pending = 2;
        } else if ((b & 0xF8) == 0xF0) {
            code = b & 0x07;
            pending = 3;
        }
        // a stray continuation byte or 0xF8-0xFF: dropped
    }
    return kept;
}
