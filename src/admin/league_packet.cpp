/*
 * Reads, checks, writes and signs one board's league packet: a text file of LF-ended lines in a
 * fixed order (magic, board, address, key, sequence, date, players, one "p" line per player,
 * "end", "sign"). parsePacket bounds the input's size and line count before looking at fields,
 * then reads each field through splitField and the validators here, and records the exact bytes
 * the signature covers. signatureHolds checks those bytes against the packet's own key with
 * Ed25519 through libsodium. writePacket emits the same layout and signs the same span, so its
 * output parses back. cryptoReady must succeed before any libsodium call, and every caller here
 * invokes it first.
 */
#include "admin/league_packet.h"

#include <sodium.h>

#include <charconv>

namespace league {
namespace {

// Accepts only canonical decimal: "07", "+7" and "-07" are refused, "0" is accepted. from_chars
// must consume the whole text and fails on overflow, so a total past 32 bits is refused rather
// than wrapped.
template <class T>
bool decimal(std::string_view s, T& out) {
    if (s.empty() || s[0] == '+' || (s.size() > 1 && s[0] == '0') || (s.size() > 2 && s[0] == '-' && s[1] == '0'))
        return false;
    const auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc{} && p == s.data() + s.size();
}

// Only non-empty runs of ASCII digits pass, so an empty address part such as the net in "1:/3"
// fails.
bool digits(std::string_view s) {
    for (char c : s)
        if (c < '0' || c > '9') return false;
    return !s.empty();
}

// YYYY-MM-DD with a month 1-12 and a day 1-31.
bool validDate(std::string_view d) {
    if (d.size() != 10 || d[4] != '-' || d[7] != '-' || !digits(d.substr(0, 4)) || !digits(d.substr(5, 2)) ||
        !digits(d.substr(8, 2)))
        return false;
    // The digits were checked above, so each character minus '0' is 0-9. A month of 13 or a day of
    // 00 is refused.
    const int month = (d[5] - '0') * 10 + (d[6] - '0'), day = (d[8] - '0') * 10 + (d[9] - '0');
    return month >= 1 && month <= 12 && day >= 1 && day <= 31;
}

// A code point a terminal or a page would act on or reorder text by, instead of showing it.
bool controlOrFormat(uint32_t c) {
    // Covers C0, DEL and C1, the zero-width characters and direction marks, the bidirectional
    // embeddings and overrides, the invisible operators, the byte order mark and the interlinear
    // annotation characters.
    return c < 0x20 || (c >= 0x7F && c <= 0x9F) || (c >= 0x200B && c <= 0x200F) || (c >= 0x202A && c <= 0x202E) ||
           (c >= 0x2060 && c <= 0x206F) || c == 0xFEFF || (c >= 0xFFF9 && c <= 0xFFFB);
}

// n is 1-based, the number a sysop sees in an editor.
std::string lineError(size_t n, const std::string& what) { return "line " + std::to_string(n) + ": " + what; }
}  // namespace

bool cryptoReady() {
    // The static local runs sodium_init once, even across threads. A negative result means
    // failure, so a later call never retries.
    static const bool ready = sodium_init() >= 0;
    return ready;
}

bool safeUtf8(std::string_view in, size_t maxChars, std::string& out, size_t& chars) {
    // On false, out keeps the text accepted before the bad byte.
    out.clear();
    chars = 0;
    for (size_t i = 0; i < in.size();) {
        const auto b = static_cast<uint8_t>(in[i]);
        // The lead byte gives the sequence length: 0xxxxxxx is 1, 110xxxxx is 2, 1110xxxx is 3,
        // 11110xxx is 4. A stray continuation byte or a longer form gives 0 and fails.
        size_t len = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 0;
        if (len == 0 || i + len > in.size()) return false;
        // 0x7F >> len keeps the payload bits of the lead byte. For "é" = C3 A9, len is 2 and the
        // mask is 0x1F, so c starts at 0x03, and the loop gives (0x03 << 6) | 0x29 = 0xE9.
        uint32_t c = len == 1 ? b : b & (0x7F >> len);
        for (size_t k = 1; k < len; ++k) {
            const auto t = static_cast<uint8_t>(in[i + k]);
            if ((t & 0xC0) != 0x80) return false;
            c = (c << 6) | (t & 0x3F);
        }
        // Overlong forms, surrogates and code points past Unicode are not UTF-8.
        static constexpr uint32_t kLeast[5] = {0, 0, 0x80, 0x800, 0x10000};
        // C0 80 decodes to 0 with len 2, below kLeast[2] = 0x80, so that overlong form of NUL is
        // refused.
        if (c < kLeast[len] || (c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF) return false;
        // Counts code points, not bytes: 30 characters of "é" are 60 bytes and still pass a
        // maxChars of 30.
        if (++chars > maxChars) return false;
        // A replaced character of any byte length becomes a single '?'.
        if (controlOrFormat(c)) out += '?';
        else out.append(in.substr(i, len));
        i += len;
    }
    return true;
}

bool validAddress(std::string_view a) {
    if (a.empty() || a.size() > kMaxAddressBytes) return false;
    // Each separator is the first of its kind, and the net must come after the zone. For
    // "1:2/3.4@x", zone is "1", net "2", node "3.4", domain "x".
    const size_t colon = a.find(':'), slash = a.find('/');
    if (colon == std::string_view::npos || slash == std::string_view::npos || slash < colon) return false;
    const size_t at = a.find('@');
    std::string_view node = a.substr(slash + 1, at == std::string_view::npos ? std::string_view::npos : at - slash - 1);
    const size_t dot = node.find('.');
    if (!digits(a.substr(0, colon)) || !digits(a.substr(colon + 1, slash - colon - 1))) return false;
    // With no dot the whole node must be digits. "3." fails, because an empty point is not digits.
    if (!digits(node.substr(0, dot)) || (dot != std::string_view::npos && !digits(node.substr(dot + 1)))) return false;
    if (at == std::string_view::npos) return true;
    const std::string_view domain = a.substr(at + 1);
    if (domain.empty()) return false;
    // Only ASCII letters, digits, '.', '-' and '_' may appear after '@'.
    for (char c : domain)
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '-' || c == '_'))
            return false;
    return true;
}

std::string toHex(std::string_view raw) {
    // Lower case only, the one case fromHex accepts back.
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string out;
    out.reserve(raw.size() * 2);
    for (char c : raw) {
        out += kDigits[static_cast<uint8_t>(c) >> 4];
        out += kDigits[static_cast<uint8_t>(c) & 15];
    }
    return out;
}

bool fromHex(std::string_view hex, size_t size, std::string& raw) {
    if (hex.size() != size * 2) return false;
    raw.assign(size, '\0');
    // Upper-case digits give -1, so "AB" is refused.
    auto nibble = [](char c) { return c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1; };
    for (size_t i = 0; i < size; ++i) {
        const int hi = nibble(hex[2 * i]), lo = nibble(hex[2 * i + 1]);
        if (hi < 0 || lo < 0) return false;
        raw[i] = static_cast<char>(hi * 16 + lo);
    }
    return true;
}

std::string parsePacket(std::string_view bytes, Packet& out) {
    // Cleared first, so on an error out holds only the fields read before it.
    out = Packet{};
    if (bytes.size() > kMaxPacketBytes)
        return std::to_string(bytes.size()) + " bytes, more than a packet may hold (" + std::to_string(kMaxPacketBytes) + ")";
    // Past this check the last byte is LF, so every find below succeeds and no line is left
    // unsplit.
    if (bytes.empty() || bytes.back() != '\n') return "cut short: it does not end with a whole line";
    // The lines, each checked for length; a line ends in LF alone.
    std::vector<std::string_view> lines;
    for (size_t at = 0; at < bytes.size();) {
        const size_t nl = bytes.find('\n', at);
        if (nl - at > kMaxLineBytes) return lineError(lines.size() + 1, "longer than " + std::to_string(kMaxLineBytes) + " bytes");
        lines.push_back(bytes.substr(at, nl - at));
        at = nl + 1;
        // Stops splitting once the count passes the most a full packet needs: kMaxPlayers player
        // lines plus the fixed lines.
        if (lines.size() > kMaxPlayers + 16) return "more lines than a packet of " + std::to_string(kMaxPlayers) + " players has";
    }
    // The first line equal to the magic plus a trailing '\r' means CR LF endings.
    if (lines[0].size() == std::string_view(kMagic).size() + 1 && lines[0].substr(0, lines[0].size() - 1) == kMagic &&
        lines[0].back() == '\r')
        return "its lines end in CR LF, a packet's in LF alone (was it carried as text instead of as a file?)";
    if (lines[0] != kMagic) {
        // A first line sharing the magic's first 16 bytes but differing after them is taken as
        // another version. Only 40 bytes of it are quoted back.
        if (lines[0].substr(0, 16) == std::string_view(kMagic).substr(0, 16))
            return "a league packet of another version (\"" + std::string(lines[0].substr(0, 40)) + "\"); this one reads version 1";
        return "not a league packet (its first line is not \"" + std::string(kMagic) + "\")";
    }
    size_t n = 1;
    // n is the index of the next unread line. After a success it equals the 1-based number of the
    // line just read, which the lineError(n, ...) calls below report.
    auto field = [&](const char* word, std::string_view& rest) -> std::string {
        if (n >= lines.size() || !splitField(lines[n], word, rest))
            return lineError(n + 1, std::string("expected \"") + word + " ...\"" + (n >= lines.size() ? ", the packet is cut short" : ""));
        ++n;
        return "";
    };
    std::string_view v;
    std::string err;
    size_t chars = 0;
    if (!(err = field("board", v)).empty()) return err;
    // The blank check looks at the raw text. chars == 0 refuses an empty name.
    if (!safeUtf8(v, kMaxBoardChars, out.board, chars) || chars == 0 || v.front() == ' ' || v.back() == ' ')
        return lineError(n, "the board's name must be 1 to " + std::to_string(kMaxBoardChars) + " characters of UTF-8 without blanks at its ends");
    if (!(err = field("address", v)).empty()) return err;
    if (!validAddress(v)) return lineError(n, "not a board address (zone:net/node[.point][@domain])");
    out.address = v;
    if (!(err = field("key", v)).empty()) return err;
    if (!fromHex(v, kKeyBytes, out.key)) return lineError(n, "the key must be 64 hex digits (lower case)");
    if (!(err = field("sequence", v)).empty()) return err;
    // Sequence 0 is refused; offerPacket needs each new packet's sequence above the last.
    if (!decimal(v, out.sequence) || out.sequence == 0) return lineError(n, "the sequence must be a number from 1 up");
    if (!(err = field("date", v)).empty()) return err;
    if (!validDate(v)) return lineError(n, "the date must be YYYY-MM-DD");
    out.date = v;
    if (!(err = field("players", v)).empty()) return err;
    size_t count = 0;
    // count is bounded before reserve, so a claimed count costs at most kMaxPlayers entries.
    if (!decimal(v, count) || count > kMaxPlayers) return lineError(n, "the number of players must be 0 to " + std::to_string(kMaxPlayers));
    out.players.reserve(count);
    for (size_t i = 0; i < count; ++i) {
        if (!(err = field("p", v)).empty()) return err;
        // p TOTAL DATE ALIAS: the alias is the rest of the line, so it may hold spaces.
        const size_t s1 = v.find(' '), s2 = s1 == std::string_view::npos ? s1 : v.find(' ', s1 + 1);
        if (s2 == std::string_view::npos) return lineError(n, "a player is \"p TOTAL DATE ALIAS\"");
        Player p;
        if (!decimal(v.substr(0, s1), p.total)) return lineError(n, "a total must be a whole number that fits in 32 bits");
        const std::string_view date = v.substr(s1 + 1, s2 - s1 - 1), alias = v.substr(s2 + 1);
        if (date != "-" && !validDate(date)) return lineError(n, "a player's last day must be YYYY-MM-DD or -");
        // "-" leaves lastPlayed empty; writePacket turns empty back into "-".
        if (date != "-") p.lastPlayed = date;
        if (!safeUtf8(alias, kMaxNameChars, p.alias, chars) || chars == 0 || alias.front() == ' ' || alias.back() == ' ')
            return lineError(n, "an alias must be 1 to " + std::to_string(kMaxNameChars) + " characters of UTF-8 without blanks at its ends");
        out.players.push_back(std::move(p));
    }
    if (n >= lines.size() || lines[n] != "end") return lineError(n + 1, "expected \"end\" after the players");
    ++n;
    // The offset just past the LF of "end". Everything from the magic through that line is what
    // the signature covers.
    const size_t signedEnd = static_cast<size_t>(lines[n - 1].data() + lines[n - 1].size() + 1 - bytes.data());
    if (!(err = field("sign", v)).empty()) return err;
    if (!fromHex(v, kSignatureBytes, out.signature)) return lineError(n, "the signature must be 128 hex digits (lower case)");
    // The sign line must be the last line.
    if (n != lines.size()) return lineError(n + 1, "nothing may follow the signature");
    out.signedPart.assign(bytes.substr(0, signedEnd));
    return "";
}

bool signatureHolds(const Packet& p) {
    // The sizes are checked before libsodium reads fixed-length buffers through these pointers.
    if (!cryptoReady() || p.key.size() != kKeyBytes || p.signature.size() != kSignatureBytes) return false;
    return crypto_sign_verify_detached(reinterpret_cast<const unsigned char*>(p.signature.data()),
                                       reinterpret_cast<const unsigned char*>(p.signedPart.data()), p.signedPart.size(),
                                       reinterpret_cast<const unsigned char*>(p.key.data())) == 0;
}

// p.signature and p.signedPart are not read: the signature is made afresh over the text built
// here.
std::string writePacket(const Packet& p, const std::string& secret) {
    std::string out = std::string(kMagic) + "\nboard " + p.board + "\naddress " + p.address + "\nkey " + toHex(p.key) +
                      "\nsequence " + std::to_string(p.sequence) + "\ndate " + p.date + "\nplayers " +
                      std::to_string(p.players.size()) + "\n";
    // The reserve is only a size estimate; appends still grow the string as needed.
    out.reserve(out.size() + p.players.size() * 48 + 140);
    for (const Player& pl : p.players) {
        out += "p ";
        out += std::to_string(pl.total);
        out += ' ';
        out += pl.lastPlayed.empty() ? "-" : pl.lastPlayed;
        out += ' ';
        out += pl.alias;
        out += '\n';
    }
    out += "end\n";
    unsigned char sig[kSignatureBytes];
    cryptoReady();
    // Signs exactly through "end\n", the same span parsePacket keeps as signedPart.
    crypto_sign_detached(sig, nullptr, reinterpret_cast<const unsigned char*>(out.data()), out.size(),
                         reinterpret_cast<const unsigned char*>(secret.data()));
    return out + "sign " + toHex(std::string_view(reinterpret_cast<const char*>(sig), sizeof sig)) + "\n";
}

void newKeyPair(std::string& publicKey, std::string& secretKey) {
    cryptoReady();
    publicKey.assign(kKeyBytes, '\0');
    secretKey.assign(kSecretBytes, '\0');
    crypto_sign_keypair(reinterpret_cast<unsigned char*>(publicKey.data()), reinterpret_cast<unsigned char*>(secretKey.data()));
}

std::string publicOf(const std::string& secretKey) {
    std::string pk(kKeyBytes, '\0');
    // Only a secret of kSecretBytes is read; otherwise pk is returned as constructed.
    if (secretKey.size() == kSecretBytes)
        crypto_sign_ed25519_sk_to_pk(reinterpret_cast<unsigned char*>(pk.data()), reinterpret_cast<const unsigned char*>(secretKey.data()));
    return pk;
}

bool splitField(std::string_view line, std::string_view word, std::string_view& rest) {
    // The word must be followed by exactly one space. "boardX" fails, and "board " passes with an
    // empty rest.
    if (line.size() <= word.size() || line.substr(0, word.size()) != word || line[word.size()] != ' ') return false;
    rest = line.substr(word.size() + 1);
    return true;
}

}  // namespace league
