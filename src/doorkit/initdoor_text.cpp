// Lines and numbers of the configuration and drop files, read the way the DOS door read them.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cmath>

#include "doorkit/initdoor.h"
#include "driver/console.h"
#include "host/door_files.h"
#include "host/name_bytes.h"
#include "host/shared_file.h"

namespace {
bool isBlank(char c) { return c == ' ' || c == '\t'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}
}  // namespace

std::string DoorLines::next() {
    if (atEnd()) {
        if (source.empty()) fail(failure::pastEnd);
        throw DoorFailure(failure::pastEnd, 0, host::absolutePath(source),
                          "no line " + std::to_string(lineNumber + 1) + ", the file ends before it");
    }
    size_t end = pos;
    while (end < data.size() && data[end] != '\r' && data[end] != '\n') ++end;
    std::string line = data.substr(pos, end - pos);
    pos = end;
    if (pos < data.size() && data[pos] == '\r') ++pos;
    if (pos < data.size() && data[pos] == '\n') ++pos;
    ++lineNumber;
    return line;
}

DoorLines linesOf(std::string_view bytes) {
    DoorLines lines;
    // DOS text files end at the first end-of-file byte, whatever follows it.
    const size_t eof = bytes.find('\x1A');
    lines.data = std::string(bytes.substr(0, eof));
    return lines;
}

bool loadDoorLines(std::string_view dosName, DoorLines& out) {
    const std::string path = host::resolvePath(dosName);
    host::OpenFile file;
    if (host::openRegularFile(path, O_RDONLY, file) != 0) return false;
    std::string bytes;
    char buf[4096];
    while (bytes.size() < kMaxDoorFileBytes) {
        const ssize_t n = read(file.fd, buf, sizeof buf);
        if (n == 0) break;
        if (n < 0) {
            if (errno == EINTR) continue;
            failErrno(errno, dosName);
        }
        bytes.append(buf, static_cast<size_t>(n));
    }
    file.close();
    if (bytes.size() > kMaxDoorFileBytes) bytes.resize(kMaxDoorFileBytes);
    out = linesOf(bytes);
    out.source = dosName;
    return true;
}

double leadingNumber(std::string_view text) {
    size_t i = 0;
    while (i < text.size() && isBlank(text[i])) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    // Rebuilt in the one form from_chars reads whatever the locale (ncurses sets one).
    std::string number;
    size_t digits = 0;
    while (i < text.size() && isDigit(text[i])) number += text[i++], ++digits;
    if (i < text.size() && text[i] == '.') {
        number += text[i++];
        while (i < text.size() && isDigit(text[i])) number += text[i++], ++digits;
    }
    if (digits == 0) return 0.0;
    bool tinyExponent = false;
    if (i < text.size() && (text[i] == 'E' || text[i] == 'e' || text[i] == 'D' || text[i] == 'd')) {
        std::string exponent = "e";
        size_t j = i + 1;
        if (j < text.size() && (text[j] == '+' || text[j] == '-')) exponent += text[j++];
        const size_t start = exponent.size();
        while (j < text.size() && isDigit(text[j])) exponent += text[j++];
        if (exponent.size() > start) {
            number += exponent;
            tinyExponent = exponent[1] == '-';
        }
    }
    double value = 0.0;
    const auto [end, ec] = std::from_chars(number.data(), number.data() + number.size(), value);
    (void)end;
    if (ec == std::errc::result_out_of_range) value = tinyExponent ? 0.0 : HUGE_VAL;
    else if (ec != std::errc{}) value = 0.0;
    return negative ? -value : value;
}

bool startsWithNumber(std::string_view text) {
    size_t i = 0;
    while (i < text.size() && isBlank(text[i])) ++i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    if (i < text.size() && text[i] == '.') ++i;
    return i < text.size() && isDigit(text[i]);
}

bool fitInt16(double value, int16_t& out) {
    const double r = std::nearbyint(value);  // the default rounding: halves to even
    if (!(r >= -32768.0 && r <= 32767.0)) return false;
    out = static_cast<int16_t>(r);
    return true;
}

bool fitInt32(double value, int32_t& out) {
    const double r = std::nearbyint(value);
    if (!(r >= -2147483648.0 && r <= 2147483647.0)) return false;
    out = static_cast<int32_t>(r);
    return true;
}

bool fitHex16(std::string_view text, uint16_t& out) {
    size_t i = 0;
    while (i < text.size() && isBlank(text[i])) ++i;
    uint32_t value = 0;
    for (; i < text.size() && hexDigit(text[i]) >= 0; ++i) {
        value = value * 16 + static_cast<uint32_t>(hexDigit(text[i]));
        if (value > 0xFFFF) return false;
    }
    out = static_cast<uint16_t>(value);
    return true;
}

std::string withoutTerminalControls(std::string text) {
    for (char& c : text)
        if (host::actsOnTerminal(static_cast<uint8_t>(c))) c = '?';
    return text;
}

void refuseNumber(const DoorLines& lines, std::string_view fileLabel) {
    refuseFile(lines, "Line " + std::to_string(lines.lineNumber) + " of " + std::string(fileLabel) +
                          " is Invalid. Number Out of Range.", 5);
}

void refuseFile(const DoorLines& lines, const std::string& message, int16_t pauseSeconds) {
    CONWRITE(kit.crlf + kit.crlf + message + kit.crlf + kit.crlf);
    logFault(host::absolutePath(lines.source) + ": " + message);
    WAIT(pauseSeconds);
    throw DoorExit{};
}
