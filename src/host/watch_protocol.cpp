#include "host/watch_protocol.h"

#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>

namespace host {

namespace {

// Unchanged cells between two changes are sent again when that is no dearer than a new position.
constexpr int kMaxGap = 3;

void put(std::string& out, int byte) { out += static_cast<char>(static_cast<uint8_t>(byte)); }

uint8_t at(std::string_view m, size_t i) { return static_cast<uint8_t>(m[i]); }

std::string encode(char type, const TextScreen& from, const TextScreen& to) {
    std::string out(1, type);
    int posRow = 0, posCol = 0;  // where the watcher's next glyph goes
    int attr = kPlainAttr;       // and in which attribute
    for (int r = 0; r < kRows; ++r) {
        const Cell* was = from.cells[r];
        const Cell* now = to.cells[r];
        int c = 0;
        while (c < kCols) {
            if (was[c] == now[c]) {
                ++c;
                continue;
            }
            int end = c;
            for (int k = c + 1; k < kCols && k - end <= kMaxGap + 1; ++k)
                if (!(was[k] == now[k])) end = k;
            if (posRow != r || posCol != c) {
                put(out, 'P');
                put(out, r);
                put(out, c);
            }
            while (c <= end) {
                if (now[c].attr != attr) {
                    attr = now[c].attr;
                    put(out, 'A');
                    put(out, attr);
                }
                int n = 1;
                while (c + n <= end && now[c + n].attr == attr) ++n;
                put(out, 'T');
                put(out, n);
                for (int i = 0; i < n; ++i) put(out, now[c + i].ch);
                c += n;
            }
            posRow = r;
            posCol = c;
        }
    }
    if (from.row != to.row || from.col != to.col || from.cursorVisible != to.cursorVisible) {
        put(out, 'C');
        put(out, to.row);
        put(out, to.col);
        put(out, to.cursorVisible ? 1 : 0);
    }
    const uint32_t bells = to.bells - from.bells;  // unsigned: right across a wrap
    if (bells != 0) {
        put(out, 'B');
        put(out, static_cast<int>(std::min<uint32_t>(bells, 255)));
    }
    return out;
}

}  // namespace

std::string watchSocketName(int node) { return "node" + std::to_string(node) + ".watch"; }

std::string watchHello(int node, std::string_view callerName) {
    std::string out = "H";
    put(out, kWatchVersion);
    const auto n = static_cast<uint16_t>(static_cast<int16_t>(node));
    put(out, n & 0xFF);
    put(out, n >> 8);
    const std::string_view name = callerName.substr(0, 255);
    put(out, static_cast<int>(name.size()));
    out += name;
    return out;
}

bool readWatchHello(std::string_view m, WatchHello& out) {
    if (m.size() < 5 || m[0] != 'H' || at(m, 1) != kWatchVersion) return false;
    const size_t length = at(m, 4);
    if (m.size() != 5 + length) return false;
    out.node = static_cast<int16_t>(at(m, 2) | at(m, 3) << 8);
    out.callerName.assign(m.substr(5));
    return true;
}

std::string watchChanges(const TextScreen& from, const TextScreen& to) { return encode('D', from, to); }

std::string watchSnapshot(const TextScreen& to) {
    TextScreen blank;
    blank.bells = to.bells;  // a snapshot shows the page; it does not ring old bells again
    return encode('S', blank, to);
}

bool applyWatchScreen(TextScreen& copy, std::string_view m) {
    if (m.empty() || (m[0] != 'S' && m[0] != 'D')) return false;
    if (m[0] == 'S') {
        copy.clearRows(0, kRows - 1, kPlainAttr);
        copy.moveTo(0, 0);
        copy.cursorVisible = true;
    }
    int row = 0, col = 0;
    uint8_t attr = kPlainAttr;
    size_t i = 1;
    auto need = [&](size_t n) { return m.size() - i >= n; };
    while (i < m.size()) {
        const char op = m[i++];
        switch (op) {
        case 'P':
            if (!need(2) || at(m, i) >= kRows || at(m, i + 1) >= kCols) return false;
            row = at(m, i);
            col = at(m, i + 1);
            i += 2;
            break;
        case 'A':
            if (!need(1)) return false;
            attr = at(m, i++);
            break;
        case 'T': {
            if (!need(1)) return false;
            const int n = at(m, i++);
            if (n == 0 || col + n > kCols || !need(static_cast<size_t>(n))) return false;
            for (int k = 0; k < n; ++k) copy.cells[row][col + k] = Cell{at(m, i + k), attr};
            i += static_cast<size_t>(n);
            col += n;
            break;
        }
        case 'C':
            if (!need(3) || at(m, i) >= kRows || at(m, i + 1) >= kCols || at(m, i + 2) > 1) return false;
            copy.moveTo(at(m, i), at(m, i + 1));
            copy.cursorVisible = at(m, i + 2) == 1;
            i += 3;
            break;
        case 'B':
            if (!need(1) || at(m, i) == 0) return false;
            copy.bells += at(m, i++);
            break;
        default:
            return false;
        }
    }
    ++copy.version;
    return true;
}

std::string watchNotice(std::string_view text) {
    std::string out = "X";
    out += text.substr(0, 200);
    return out;
}

std::string watchAttachRequest() { return "A"; }

std::string watchKeyRequest(uint16_t word) {
    std::string out = "K";
    put(out, word & 0xFF);
    put(out, word >> 8);
    return out;
}

WatchRequest readWatchRequest(std::string_view m) {
    WatchRequest r;
    if (m.size() == 1 && m[0] == 'A') {
        r.kind = WatchRequest::Attach;
    } else if (m.size() == 3 && m[0] == 'K') {
        r.kind = WatchRequest::Key;
        r.word = static_cast<uint16_t>(at(m, 1) | at(m, 2) << 8);
    }
    return r;
}

bool peerIsOwnUserOrRoot(int fd) {
    ucred peer{};
    socklen_t len = sizeof peer;
    if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &len) != 0 || len != sizeof peer) return false;
    return peer.uid == geteuid() || peer.uid == 0;
}

}  // namespace host
