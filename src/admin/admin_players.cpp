// The players: list, show, rename, delete, and a new season.
#include <charconv>
#include <cstring>
#include <string>

#include "admin/admin.h"
#include "admin/admin_check.h"
#include "admin/admin_store.h"
#include "admin/admin_text.h"
#include "host/ascii_text.h"

namespace {
// Carries adminexit::usage, so a bad command line exits differently from a missing player or file
// (adminexit::found).
AdminError usageError(const std::string& what) { return AdminError{adminexit::usage, what}; }

// The number right-aligned in `width` columns.
void appendRight(std::string& out, int64_t value, size_t width) {
    // 24 bytes hold any int64_t: at most 19 digits and a sign. to_chars writes no terminator, so
    // the length is taken from the returned pointer.
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    const size_t n = static_cast<size_t>(end - digits);
    // A width of 0 never pads, which is how the JSON output uses it. A value wider than the width
    // is not cut: for example, 42 in width 4 gives "  42", and 12345 in width 4 gives "12345".
    if (n < width) out.append(width - n, ' ');
    out.append(digits, n);
}

// The record's fields are fixed-size and need not end in a NUL, so each is read with its length:
// 30 bytes for the name and alias, 10 for the date.
void printRecordLines(FILE* out, int32_t recNo, const PlayerRecord& r) {
    std::fprintf(out, "record      %d\nname        %s\nalias       %s\nlast played %s\ntotal       %d\n", recNo,
                 fieldText(r.name, 30).c_str(), fieldText(r.alias, 30).c_str(),
                 utf8Text(std::string_view(r.lastPlayed, 10)).c_str(), r.totalScore);
}

std::string recordSummary(const PlayerRecord& r) {
    std::string s = "\"";
    s += fieldText(r.name, 30);
    s += "\" (alias \"";
    s += fieldText(r.alias, 30);
    s += "\", total ";
    s += std::to_string(r.totalScore);
    return s + ")";
}

// Opens the file for a change and holds the exclusive lock. A missing file has no players.
void openForChange(const AdminContext& ctx, PlayerFile& pf) {
    // A writable open of a missing file is refused with the found code; it never creates one.
    if (!openPlayers(ctx, pf, true))
        throw AdminError{adminexit::found, shownPath(ctx, kPlayerFileName) + ": there is no player file yet"};
    // Stale temporaries are removed only once the exclusive lock is held.
    lockPlayers(ctx, pf, true);
    removeStaleTemporaries(ctx, pf);
}

int32_t findOrRefuse(const AdminContext& ctx, PlayerFile& pf, const std::string& name, PlayerRecord& found) {
    // findPlayer returns 0 for no match; record numbers begin at 1.
    const int32_t recNo = findPlayer(ctx, pf, name, found);
    if (recNo == 0)
        throw AdminError{adminexit::found, shownPath(ctx, pf.path) + ": no player \"" + utf8Text(name) + "\""};
    return recNo;
}
}  // namespace

int adminList(AdminContext& ctx, const std::vector<std::string>& args) {
    return guarded(ctx, [&] {
        // Throws a usage error for any argument other than --json; json is true only when at least
        // one is given.
        const bool json = flagGiven(args, "list", "--json");
        enterDoorDirectory(ctx);
        // A missing player file yields an empty table, so the output is only the header, or
        // "[\n]\n" with --json.
        const PlayerTable table = readPlayers(ctx);
        const std::vector<RankedPlayer> ranked = rankPlayers(table);
        std::string out = json ? "[\n" : "RANK  NAME                            ALIAS                           LAST PLAYED       TOTAL\n";
        for (size_t i = 0; i < ranked.size(); ++i) {
            const PlayerRecord r = table.record(ranked[i].recNo);
            // Blanks are trimmed for display; the padding below restores fixed columns in the text
            // form.
            const std::string_view name = host::trimBlanks(std::string_view(r.name, 30));
            const std::string_view alias = host::trimBlanks(std::string_view(r.alias, 30));
            const std::string_view date(r.lastPlayed, 10);
            if (json) {
                out += "{\"rank\": ";
                appendRight(out, ranked[i].rank, 0);
                out += ", \"record\": ";
                appendRight(out, ranked[i].recNo, 0);
                out += ", \"name\": ";
                appendJson(out, name);
                out += ", \"alias\": ";
                appendJson(out, alias);
                out += ", \"lastPlayed\": ";
                appendJson(out, date);
                out += ", \"total\": ";
                appendRight(out, r.totalScore, 0);
                // Every object but the last is followed by a comma, which keeps the array valid
                // JSON.
                out += i + 1 < ranked.size() ? "},\n" : "}\n";
            } else {
                // The column widths (4, 30, 30, 11 and a right-aligned 12) line up under the
                // header text above.
                appendRight(out, ranked[i].rank, 4);
                out += "  ";
                appendPadded(out, name, 30);
                out += "  ";
                appendPadded(out, alias, 30);
                out += "  ";
                appendPadded(out, date, 11);
                appendRight(out, r.totalScore, 12);
                out += '\n';
            }
            // Written as it goes: a million players never sit in memory twice.
            if (out.size() >= 65536) {
                std::fwrite(out.data(), 1, out.size(), ctx.out);
                out.clear();
            }
        }
        if (json) out += "]\n";
        std::fwrite(out.data(), 1, out.size(), ctx.out);
        // The listing is written in full first; the exit code is found when warnOfProblems reports
        // true.
        return warnOfProblems(ctx, table) ? adminexit::found : adminexit::ok;
    });
}

int adminShow(AdminContext& ctx, const std::vector<std::string>& args) {
    return guarded(ctx, [&] {
        if (args.size() != 1) throw usageError("usage: show NAME");
        const std::string name = nameArgument(args[0]);
        enterDoorDirectory(ctx);
        PlayerFile pf;
        PlayerTable table;
        // A read-only open with a shared lock, since show changes nothing.
        if (openPlayers(ctx, pf, false)) {
            lockPlayers(ctx, pf, false);
            PlayerRecord r;
            // The record printed is the one the lookup returned; the whole table is loaded
            // afterwards only to work out the rank.
            const int32_t recNo = findOrRefuse(ctx, pf, name, r);
            loadPlayers(ctx, pf, table);
            int32_t rank = 0;
            const std::vector<RankedPlayer> ranked = rankPlayers(table);
            // rank stays 0 when the record is not among those rankPlayers keeps.
            for (const RankedPlayer& p : ranked)
                if (p.recNo == recNo) rank = p.rank;
            printRecordLines(ctx.out, recNo, r);
            std::fprintf(ctx.out, "rank        %d of %zu\n", rank, ranked.size());
            return warnOfProblems(ctx, table) ? adminexit::found : adminexit::ok;
        }
        // A missing player file is reported as a missing player.
        throw AdminError{adminexit::found, shownPath(ctx, kPlayerFileName) + ": no player \"" + utf8Text(name) + "\""};
    });
}

int adminRename(AdminContext& ctx, const std::vector<std::string>& args) {
    return guarded(ctx, [&] {
        if (args.size() != 2) throw usageError("usage: rename OLD NEW");
        const std::string oldName = nameArgument(args[0]), newName = nameArgument(args[1]);
        enterDoorDirectory(ctx);
        PlayerFile pf;
        openForChange(ctx, pf);
        PlayerRecord r, other;
        const int32_t recNo = findOrRefuse(ctx, pf, oldName, r);
        // A match on the record being renamed is allowed. Only a different record already holding
        // the new name stops the rename.
        const int32_t taken = findPlayer(ctx, pf, newName, other);
        if (taken != 0 && taken != recNo)
            throw AdminError{adminexit::found, shownPath(ctx, pf.path) + ": \"" + utf8Text(newName) +
                                                   "\" is already the name of record " + std::to_string(taken)};
        // One record, one write, as the door writes a game.
        spaceFilled(newName, 30).copy(r.name, 30);
        onFile(shownPath(ctx, pf.path), [&] { writePlayerRecord(pf, recNo, r); });
        onFile(shownPath(ctx, pf.path), [&] { closePlayerFile(pf); });
        std::fprintf(ctx.out, "record %d: \"%s\" is now \"%s\"\n", recNo, utf8Text(oldName).c_str(),
                     utf8Text(newName).c_str());
        return adminexit::ok;
    });
}

int adminDelete(AdminContext& ctx, const std::vector<std::string>& args) {
    return guarded(ctx, [&] {
        if (args.size() != 1) throw usageError("usage: delete NAME");
        const std::string name = nameArgument(args[0]);
        enterDoorDirectory(ctx);
        PlayerFile pf;
        openForChange(ctx, pf);
        PlayerRecord r;
        const int32_t recNo = findOrRefuse(ctx, pf, name, r);
        PlayerTable table;
        loadPlayers(ctx, pf, table);
        // A torn last record stays as it was: mending it is check --repair's business.
        std::string bytes = table.whole();
        bytes.erase(static_cast<size_t>(recNo - 1) * kPlayerRecordSize, kPlayerRecordSize);
        // The file is replaced whole rather than rewritten in place.
        replacePlayers(ctx, pf, bytes);
        onFile(shownPath(ctx, pf.path), [&] { closePlayerFile(pf); });
        std::fprintf(ctx.out, "deleted record %d: %s, last played %s\n", recNo, recordSummary(r).c_str(),
                     utf8Text(std::string_view(r.lastPlayed, 10)).c_str());
        return adminexit::ok;
    });
}

namespace {
// Asks the sysop at his terminal before a new season; true for yes. Anything but y or yes
// (Enter alone, end of input) is no.
bool confirmed(AdminContext& ctx, const std::string& question) {
    // The flush makes the prompt appear before fgets waits for input.
    std::fprintf(ctx.out, "%s [y/N] ", question.c_str());
    std::fflush(ctx.out);
    char line[64];
    // End of input or a read error counts as no.
    if (!std::fgets(line, sizeof line, ctx.in)) return false;
    // The line ending and surrounding blanks are dropped. Only the first 63 bytes of a longer line
    // are read.
    const std::string answer(host::trimBlanks(std::string_view(line, std::strcspn(line, "\r\n"))));
    // Only these five spellings mean yes; for example, "yES" or "sure" is no.
    return answer == "y" || answer == "Y" || answer == "yes" || answer == "YES" || answer == "Yes";
}
}  // namespace

int adminReset(AdminContext& ctx, const std::vector<std::string>& args) {
    return guarded(ctx, [&] {
        bool empty = false, yes = false;
        // Options may repeat, and anything else is a usage error.
        for (const std::string& a : args) {
            if (a == "--empty") empty = true;
            else if (a == "--yes") yes = true;
            else throw usageError("reset: unknown option " + a);
        }
        enterDoorDirectory(ctx);
        // A person at a terminal is asked first, and no lock is held while he thinks it over;
        // cron and scripts pass --yes or have no terminal.
        if (ctx.terminal && !yes) {
            const PlayerTable seen = readPlayers(ctx);
            // Counts ranked players, so blank and torn records are not counted in the question.
            const size_t players = rankPlayers(seen).size();
            const std::string question = seen.shown + ": " + std::to_string(players) + " player" +
                                         (players == 1 ? "" : "s") +
                                         (empty ? "; remove them all" : "; set every total to 0") +
                                         " (a dated copy is kept)?";
            if (!confirmed(ctx, question)) {
                std::fprintf(ctx.out, "nothing changed\n");
                // Declining exits with found rather than ok, so a caller can tell that nothing
                // changed.
                return adminexit::found;
            }
        }
        PlayerFile pf;
        // The lock is taken only after the answer, and the table is read again, so any change made
        // while the question was open is included.
        openForChange(ctx, pf);
        PlayerTable table;
        loadPlayers(ctx, pf, table);
        // The copy is made before any replacement; if it throws, the player file is left
        // untouched.
        const std::string copy = keepDatedCopy(ctx, pf, table.whole());
        std::string fresh;
        // With --empty, fresh stays an empty string and the player file becomes zero bytes long.
        if (!empty) {
            fresh = table.whole();
            // Each record is decoded, given a total of 0, and encoded back into its own slot, so
            // the record count and order are unchanged.
            for (int32_t n = 1; n <= table.count; ++n) {
                PlayerRecord r = table.record(n);
                r.totalScore = 0;
                encodePlayerRecord(r, fresh.data() + static_cast<size_t>(n - 1) * kPlayerRecordSize);
            }
        }
        replacePlayers(ctx, pf, fresh);
        onFile(shownPath(ctx, pf.path), [&] { closePlayerFile(pf); });
        std::fprintf(ctx.out, "kept the old player file as %s\n", copy.c_str());
        if (empty) std::fprintf(ctx.out, "%s: empty, a new season begins\n", shownPath(ctx, pf.path).c_str());
        else std::fprintf(ctx.out, "%s: every total set to 0, a new season begins\n", shownPath(ctx, pf.path).c_str());
        return adminexit::ok;
    });
}
