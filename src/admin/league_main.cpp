// league init|export|import|trust|forget|boards|bulletin: the standings of many boards, carried
// between them as signed packets over the mail network they already run.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstring>

#include "admin/admin.h"
#include "admin/admin_check.h"
#include "admin/admin_store.h"
#include "admin/admin_text.h"
#include "admin/league_bulletin.h"
#include "admin/league_table.h"
#include "host/ascii_text.h"
#include "host/cp437.h"
#include "host/failure_codes.h"
#include "host/shared_file.h"
#include "present/logonlog.h"

using namespace league;

namespace {
AdminError usage(const std::string& what) { return AdminError{adminexit::usage, "league " + what}; }

// A whole file of at most `limit` bytes; false when there is none (ENOENT).
bool readBounded(const std::string& path, const std::string& shown, size_t limit, std::string& out) {
    host::OpenFile f;
    const int err = host::openRegularFile(path, O_RDONLY, f);
    if (err == ENOENT) return false;
    if (err == host::kNotRegularFile) throw AdminError{adminexit::failed, shown + ": not a regular file"};
    if (err != 0) throw AdminError{adminexit::failed, shown + ": " + std::strerror(err)};
    off_t size = 0;
    if (const int why = host::fileSize(f.fd, size); why != 0)
        throw AdminError{adminexit::failed, shown + ": " + std::strerror(why)};
    // One byte more than allowed is read, so a file that grows meanwhile is still caught.
    out.assign(std::min(static_cast<size_t>(size), limit) + 1, '\0');
    size_t got = 0;
    if (const int why = host::readAt(f.fd, out.data(), out.size(), 0, got); why != 0)
        throw AdminError{adminexit::failed, shown + ": " + std::strerror(why)};
    out.resize(got);
    return true;
}

// The lock every change to the league's files holds, so a timer's import and the sysop's own
// never interleave. The door never takes it: nothing here can make a caller wait. Made without
// following a link: the program may run as root, and a link could lead it to make a file anywhere.
struct LeagueLock {
    host::OpenFile file;
    explicit LeagueLock(const AdminContext& ctx) {
        int err = host::openRegularFile(kLockFile, O_RDWR | O_CREAT | O_NOFOLLOW, file);
        if (err == 0) err = host::lockWholeFile(file.fd, true);
        if (err != 0) throw AdminError{adminexit::failed, shownPath(ctx, kLockFile) + ": " + host::systemReason(err)};
    }
};

Identity readIdentity(const AdminContext& ctx) {
    std::string bytes;
    const std::string shown = shownPath(ctx, kIdentityFile);
    if (!readBounded(kIdentityFile, shown, 4096, bytes))
        throw AdminError{adminexit::found, shown + ": this board has no league identity yet (mosscard-admin league init)"};
    Identity id;
    const std::string err = parseIdentity(bytes, id);
    if (!err.empty()) throw AdminError{adminexit::failed, shown + ": " + err};
    return id;
}

// The identity holds the secret key: readable by its owner alone, whatever the umask.
void writeIdentityFile(const AdminContext& ctx, const Identity& id) {
    struct stat like{};
    like.st_mode = S_IFREG | 0600;
    like.st_uid = geteuid();
    like.st_gid = getegid();
    const int err = host::replaceFile(kIdentityFile, writeIdentity(id), &like);
    if (err != 0) throw AdminError{adminexit::failed, shownPath(ctx, kIdentityFile) + ": " + std::strerror(err) + "; the old file is as it was"};
}

Table readTable(const AdminContext& ctx) {
    std::string bytes;
    Table t;
    const std::string shown = shownPath(ctx, kTableFile);
    if (!readBounded(kTableFile, shown, kMaxTableBytes, bytes)) return t;
    const std::string err = parseTable(bytes, t);
    if (!err.empty())
        throw AdminError{adminexit::failed, shown + ": " + err + " (remove it to start the league table afresh; league.key keeps this board's identity)"};
    return t;
}

void writeTableFile(const AdminContext& ctx, const Table& t) { writeWholeFile(kTableFile, shownPath(ctx, kTableFile), writeTable(t)); }

// The board name or address given on the command line.
std::string boardName(const std::string& arg) {
    std::string safe;
    size_t chars = 0;
    if (!safeUtf8(arg, kMaxBoardChars, safe, chars) || chars == 0 || safe != arg || host::trimBlanks(arg) != arg)
        throw usage("init: the board's name must be 1 to " + std::to_string(kMaxBoardChars) +
                    " characters of UTF-8, without control characters or blanks at its ends");
    return arg;
}

void needAddress(const std::string& command, const std::string& a) {
    if (!validAddress(a)) throw usage(command + ": \"" + a + "\" is not a board address (zone:net/node[.point][@domain], such as 21:1/100)");
}

int init(AdminContext& ctx, const std::vector<std::string>& args) {
    std::string board, address;
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--board" && i + 1 < args.size()) board = args[++i];
        else if (args[i] == "--address" && i + 1 < args.size()) address = args[++i];
        else throw usage("init: usage: league init --board NAME --address ZONE:NET/NODE");
    }
    if (board.empty() || address.empty()) throw usage("init: usage: league init --board NAME --address ZONE:NET/NODE");
    Identity id;
    id.board = boardName(board);
    needAddress("init", address);
    id.address = address;
    enterDoorDirectory(ctx);
    LeagueLock lock(ctx);
    std::string existing;
    if (readBounded(kIdentityFile, shownPath(ctx, kIdentityFile), 4096, existing))
        throw AdminError{adminexit::found, shownPath(ctx, kIdentityFile) + ": this board has a league identity already; "
                                           "remove the file first to make a new one (other boards will refuse the new key until their sysops trust it)"};
    Table t = readTable(ctx);
    std::string pub;
    newKeyPair(pub, id.secret);
    auto known = t.boards.find(id.address);
    if (known != t.boards.end() && known->second.key != pub) t.boards.erase(known);  // an earlier identity's
    t.boards[id.address].key = pub;
    writeIdentityFile(ctx, id);
    writeTableFile(ctx, t);
    std::fprintf(ctx.out, "board \"%s\" (%s) joins the league\nits key: %s\n", id.board.c_str(), id.address.c_str(), toHex(pub).c_str());
    return adminexit::ok;
}

// A record's MM-DD-YYYY as YYYY-MM-DD, or empty when it is not a date.
std::string isoDate(std::string_view d) {
    if (!isStoredDate(d)) return "";
    return std::string(d.substr(6, 4)) + "-" + std::string(d.substr(0, 2)) + "-" + std::string(d.substr(3, 2));
}

int exportPacket(AdminContext& ctx, const std::vector<std::string>& args) {
    std::string output;
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "-o" && i + 1 < args.size()) output = givenPath(ctx, args[++i]);
        else throw usage("export: usage: league export [-o FILE]");
    }
    enterDoorDirectory(ctx);
    LeagueLock lock(ctx);
    Identity id = readIdentity(ctx);
    Table t = readTable(ctx);
    const PlayerTable players = readPlayers(ctx);
    Packet p;
    p.board = id.board;
    p.address = id.address;
    p.key = publicOf(id.secret);
    const host::LocalTime now = ctx.clock->now();
    char stamp[32];
    std::snprintf(stamp, sizeof stamp, "%04d%02d%02d%02d%02d%02d", now.year % 10000, now.month % 100, now.day % 100,
                  now.hour % 100, now.minute % 100, now.second % 100);
    // The time of day as a number keeps sequences rising even when league.key comes back from
    // an old backup; one more than the last covers two exports in a second and a clock set back.
    p.sequence = std::max<uint64_t>(id.sequence + 1, std::strtoull(stamp, nullptr, 10));
    std::snprintf(stamp, sizeof stamp, "%04d-%02d-%02d", now.year % 10000, now.month % 100, now.day % 100);
    p.date = stamp;
    for (const RankedPlayer& rp : rankPlayers(players, kMaxPlayers)) {
        const PlayerRecord r = players.record(rp.recNo);
        // The alias alone: the caller chose it to be seen. Control bytes become '?', as on the
        // board's own bulletin, and the rest is written as the PC shows it, in UTF-8.
        std::string alias(host::trimBlanks(std::string_view(r.alias, 30)));
        for (char& c : alias)
            if (!isNameByte(static_cast<uint8_t>(c))) c = '?';
        if (alias.empty()) continue;
        Player pl;
        pl.alias = utf8Text(alias);
        pl.total = r.totalScore;
        pl.lastPlayed = isoDate(std::string_view(r.lastPlayed, 10));
        p.players.push_back(std::move(pl));
    }
    const std::string bytes = writePacket(p, id.secret);
    // Read back as any board will read it: nothing goes out that the others would refuse.
    Packet mine;
    const std::string unreadable = parsePacket(bytes, mine);
    if (!unreadable.empty()) throw AdminError{adminexit::failed, "league export: the packet would not read back (" + unreadable + "); nothing was written"};
    // The sequence is spent before the packet exists, so no two packets ever share one.
    id.sequence = p.sequence;
    writeIdentityFile(ctx, id);
    if (output.empty()) std::fwrite(bytes.data(), 1, bytes.size(), ctx.out);
    else writeWholeFile(output, output, bytes);
    // This board's own standing, as the others will see it.
    const Verdict v = offerPacket(t, id, mine, bytes);
    if (v.outcome == Outcome::refused) throw AdminError{adminexit::failed, shownPath(ctx, kTableFile) + ": " + v.message};
    writeTableFile(ctx, t);
    if (!output.empty())
        std::fprintf(ctx.out, "%s: packet %llu of \"%s\" (%s), %zu players\n", output.c_str(),
                     static_cast<unsigned long long>(p.sequence), p.board.c_str(), p.address.c_str(), p.players.size());
    return adminexit::ok;
}

int importPackets(AdminContext& ctx, const std::vector<std::string>& args) {
    if (args.empty()) throw usage("import: usage: league import FILE...");
    std::vector<std::string> paths;
    for (const std::string& a : args) paths.push_back(givenPath(ctx, a));
    enterDoorDirectory(ctx);
    LeagueLock lock(ctx);
    const Identity id = readIdentity(ctx);
    Table t = readTable(ctx);
    int status = adminexit::ok;
    bool changed = false;
    for (size_t i = 0; i < paths.size(); ++i) {
        std::string bytes;
        Packet p;
        try {
            if (!readBounded(paths[i], args[i], kMaxPacketBytes, bytes)) throw AdminError{adminexit::failed, args[i] + ": no such file"};
        } catch (const AdminError& e) {
            std::fprintf(ctx.err, "mosscard-admin: %s\n", e.message.c_str());
            status = std::max(status, adminexit::failed);
            continue;
        }
        const std::string err = parsePacket(bytes, p);
        if (!err.empty()) {
            std::fprintf(ctx.err, "mosscard-admin: %s: not a league packet that can be read: %s; refused\n", args[i].c_str(), err.c_str());
            status = std::max(status, adminexit::found);
            continue;
        }
        const Verdict v = offerPacket(t, id, p, bytes);
        if (v.outcome == Outcome::refused) {
            std::fprintf(ctx.err, "mosscard-admin: %s: %s\n", args[i].c_str(), v.message.c_str());
            status = std::max(status, adminexit::found);
        } else {
            std::fprintf(ctx.out, "%s: %s\n", args[i].c_str(), v.message.c_str());
            changed |= v.outcome == Outcome::taken;
        }
    }
    if (changed) writeTableFile(ctx, t);
    return status;
}

int trust(AdminContext& ctx, const std::vector<std::string>& args) {
    if (args.size() != 2) throw usage("trust: usage: league trust ADDRESS KEY");
    needAddress("trust", args[0]);
    std::string key;
    if (!fromHex(args[1], kKeyBytes, key)) throw usage("trust: a key is 64 hex digits (lower case), as league init and league boards print it");
    enterDoorDirectory(ctx);
    LeagueLock lock(ctx);
    const Identity id = readIdentity(ctx);
    if (args[0] == id.address) throw AdminError{adminexit::found, args[0] + " is this board's own address; its key is league.key's"};
    Table t = readTable(ctx);
    Board& b = t.boards[args[0]];
    if (b.key == key) {
        std::fprintf(ctx.out, "%s: that key is trusted already\n", args[0].c_str());
        return adminexit::ok;
    }
    if (t.boards.size() > kMaxBoards) throw AdminError{adminexit::found, "the league table holds " + std::to_string(kMaxBoards) + " boards already"};
    const bool dropped = !b.packet.empty();
    b = Board{key, "", {}};  // standings signed by the old key are not the new key's
    writeTableFile(ctx, t);
    std::fprintf(ctx.out, "%s: key %s trusted%s\n", args[0].c_str(), args[1].c_str(),
                 dropped ? "; the standings signed by its old key are dropped" : "");
    return adminexit::ok;
}

int forget(AdminContext& ctx, const std::vector<std::string>& args) {
    if (args.size() != 1) throw usage("forget: usage: league forget ADDRESS");
    needAddress("forget", args[0]);
    enterDoorDirectory(ctx);
    LeagueLock lock(ctx);
    const Identity id = readIdentity(ctx);
    if (args[0] == id.address) throw AdminError{adminexit::found, args[0] + " is this board's own address"};
    Table t = readTable(ctx);
    if (t.boards.erase(args[0]) == 0) throw AdminError{adminexit::found, shownPath(ctx, kTableFile) + ": no board " + args[0]};
    writeTableFile(ctx, t);
    std::fprintf(ctx.out, "%s: forgotten with its standings; its next packet is trusted on first use\n", args[0].c_str());
    return adminexit::ok;
}

int boards(AdminContext& ctx, const std::vector<std::string>& args) {
    if (!args.empty()) throw usage("boards: takes no options");
    enterDoorDirectory(ctx);
    const Table t = readTable(ctx);
    std::string out = "ADDRESS              BOARD                                     PACKET          DATE        PLAYERS  KEY\n";
    for (const auto& [address, b] : t.boards) {
        char line[512];
        std::snprintf(line, sizeof line, "%-20s ", address.c_str());
        out += line;
        const std::string name = b.packet.empty() ? "(no packet yet)" : b.parsed.board;
        out += name;
        size_t chars = 0;
        for (char c : name) chars += (static_cast<uint8_t>(c) & 0xC0) != 0x80;
        out.append(chars < 42 ? 42 - chars : 1, ' ');
        std::snprintf(line, sizeof line, "%-15s %-10s  %7zu  %s\n", b.packet.empty() ? "-" : std::to_string(b.parsed.sequence).c_str(),
                      b.packet.empty() ? "-" : b.parsed.date.c_str(), b.parsed.players.size(), toHex(b.key).c_str());
        out += line;
    }
    std::fwrite(out.data(), 1, out.size(), ctx.out);
    return adminexit::ok;
}

int bulletin(AdminContext& ctx, const std::vector<std::string>& args) {
    long top = 10;
    std::string output;
    int form = -1;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--ascii" || a == "--ansi" || a == "--html") {
            const int want = a == "--ascii" ? 0 : a == "--ansi" ? 1 : 2;
            if (form >= 0 && form != want) throw usage("bulletin: --ascii, --ansi and --html exclude each other");
            form = want;
        } else if (a == "-o" && i + 1 < args.size()) {
            output = givenPath(ctx, args[++i]);
        } else if (a == "--top" && i + 1 < args.size()) {
            const std::string& v = args[++i];
            const auto [p, ec] = std::from_chars(v.data(), v.data() + v.size(), top);
            if (ec != std::errc{} || p != v.data() + v.size() || top < 1)
                throw usage("bulletin: --top needs a number of players from 1 up, not \"" + v + "\"");
        } else {
            throw usage("bulletin: " + (a == "--top" || a == "-o" ? a + " needs a value" : "unknown option " + a));
        }
    }
    enterDoorDirectory(ctx);
    const Table t = readTable(ctx);
    size_t withPackets = 0;
    for (const auto& [address, b] : t.boards) withPackets += !b.packet.empty();
    const std::string text = leagueBulletin(standings(t, static_cast<size_t>(top)), withPackets,
                                            form == 2 ? Form::html : form == 0 ? Form::ascii : Form::ansi, dateText(ctx.clock->now()));
    if (output.empty()) std::fwrite(text.data(), 1, text.size(), ctx.out);
    else writeWholeFile(output, output, text);
    return adminexit::ok;
}
}  // namespace

int adminLeague(AdminContext& ctx, const std::vector<std::string>& args) {
    return guarded(ctx, [&] {
        if (!cryptoReady()) throw AdminError{adminexit::failed, "league: the signature library cannot start"};
        const std::string sub = args.empty() ? "" : args[0];
        const std::vector<std::string> rest(args.empty() ? args.end() : args.begin() + 1, args.end());
        if (sub == "init") return init(ctx, rest);
        if (sub == "export") return exportPacket(ctx, rest);
        if (sub == "import") return importPackets(ctx, rest);
        if (sub == "trust") return trust(ctx, rest);
        if (sub == "forget") return forget(ctx, rest);
        if (sub == "boards") return boards(ctx, rest);
        if (sub == "bulletin") return bulletin(ctx, rest);
        throw AdminError{adminexit::usage, "usage: league init|export|import|trust|forget|boards|bulletin (mosscard-admin help shows each)"};
    });
}
