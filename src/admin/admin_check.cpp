// check [--repair]: what is wrong in the player file, and mending it.
#include "admin/admin_check.h"

#include <algorithm>
#include <cstring>
#include <unordered_map>

#include "admin/admin_text.h"
#include "host/ascii_text.h"

namespace {
std::string recordText(int32_t recNo) { return "record " + std::to_string(recNo) + ": "; }

bool allNul(const char* field, size_t width) {
    return std::all_of(field, field + width, [](char c) { return c == 0; });
}
bool allBlank(const char* field, size_t width) {
    return std::all_of(field, field + width, [](char c) { return c == 0 || c == ' '; });
}

// The control bytes of a field and where they are ("0x1B at 4, 0x07 at 9"), at most four.
std::string controlBytes(const char* field, size_t width) {
    if (std::all_of(field, field + width, [](char c) { return isNameByte(static_cast<uint8_t>(c)); })) return {};
    std::string out;
    int shown = 0;
    for (size_t i = 0; i < width; ++i) {
        const auto b = static_cast<uint8_t>(field[i]);
        if (isNameByte(b)) continue;
        if (++shown > 4) {
            out += ", ...";
            break;
        }
        char s[24];
        std::snprintf(s, sizeof s, "%s0x%02X at %zu", out.empty() ? "" : ", ", b, i + 1);
        out += s;
    }
    return out;
}

int daysIn(int month, int year) {
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : days[month - 1];
}

// Month, day and year read from text of the form M-D-YYYY (1 or 2 digits, "-", "/" or "."
// between, spaces or NULs after); false when it is not one.
bool readDate(std::string_view text, int& month, int& day, int& year) {
    int parts[3] = {0, 0, 0}, digits[3] = {0, 0, 0};
    int part = 0;
    size_t i = 0;
    for (; i < text.size() && text[i] != ' ' && text[i] != '\0'; ++i) {
        const char c = text[i];
        if (c >= '0' && c <= '9') {
            parts[part] = parts[part] * 10 + (c - '0');
            if (++digits[part] > 4) return false;
        } else if ((c == '-' || c == '/' || c == '.') && part < 2 && digits[part] > 0) {
            ++part;
        } else {
            return false;
        }
    }
    for (; i < text.size(); ++i)
        if (text[i] != ' ' && text[i] != '\0') return false;
    if (part != 2 || digits[0] > 2 || digits[1] > 2 || digits[2] != 4) return false;
    month = parts[0], day = parts[1], year = parts[2];
    return month >= 1 && month <= 12 && day >= 1 && day <= daysIn(month, year);
}


// Days since year 0, for telling the later of two dates.
long dayNumber(std::string_view text) {
    int m = 0, d = 0, y = 0;
    if (!readDate(text, m, d, y)) return -1;
    return (static_cast<long>(y) * 12 + m) * 31 + d;
}

// For every record the first record with the same name (without padding), itself when it is the
// first; 0 for records never written. One open-addressing table: no allocation per record.
std::vector<int32_t> firstOfEachName(const PlayerTable& table) {
    std::vector<int32_t> first(static_cast<size_t>(table.count) + 1, 0);
    size_t slots = 16;
    while (slots < 2 * static_cast<size_t>(table.count)) slots *= 2;
    std::vector<int32_t> slot(slots, 0);
    const std::hash<std::string_view> hash;
    auto name = [&](int32_t n) { return host::trimBlanks(std::string_view(table.at(n), 30)); };
    for (int32_t n = 1; n <= table.count; ++n) {
        if (allNul(table.at(n), 30)) continue;
        const std::string_view key = name(n);
        for (size_t i = hash(key) & (slots - 1);; i = (i + 1) & (slots - 1)) {
            if (slot[i] == 0) {
                slot[i] = n;
                first[static_cast<size_t>(n)] = n;
                break;
            }
            if (name(slot[i]) == key) {
                first[static_cast<size_t>(n)] = slot[i];
                break;
            }
        }
    }
    return first;
}

void cleanField(char* field, size_t width) {
    for (size_t i = 0; i < width; ++i) {
        const auto b = static_cast<uint8_t>(field[i]);
        if (b == 0) field[i] = ' ';
        else if (!isNameByte(b)) field[i] = '?';
    }
}
}  // namespace

bool isStoredDate(std::string_view text) {
    int m = 0, d = 0, y = 0;
    return text.size() == 10 && text[2] == '-' && text[5] == '-' && readDate(text, m, d, y);
}

std::vector<std::string> findProblems(const PlayerTable& table) {
    std::vector<std::string> out;
    if (!table.torn.empty())
        out.push_back(std::to_string(table.fileSize) + " bytes is not a whole number of 74-byte records: the last " +
                      std::to_string(table.torn.size()) + " bytes are a torn record");
    const std::vector<int32_t> firstOf = firstOfEachName(table);
    for (int32_t n = 1; n <= table.count; ++n) {
        const char* rec = table.at(n);
        if (allNul(rec, 30)) {
            // A run of them (a file grown by a hole, or zeroed) is one finding, not a million.
            int32_t last = n;
            while (last < table.count && allNul(table.at(last + 1), 30)) ++last;
            out.push_back((last == n ? recordText(n) : "records " + std::to_string(n) + "-" + std::to_string(last) + ": ") +
                          "empty (never written)");
            n = last;
            continue;
        }
        if (const size_t torn = tornLength(rec); torn > 0) {
            out.push_back(recordText(n) + "the first " + std::to_string(torn) +
                          " bytes of a record cut short, then zeros: no player (\"" + fieldText(rec, std::min<size_t>(torn, 30)) +
                          "\")");
            continue;
        }
        if (allBlank(rec, 30)) {
            out.push_back(recordText(n) + "the name is blank");
            continue;
        }
        if (std::string bad = controlBytes(rec, 30); !bad.empty())
            out.push_back(recordText(n) + "the name holds control bytes (" + bad + ")");
        if (std::string bad = controlBytes(rec + 30, 30); !bad.empty())
            out.push_back(recordText(n) + "the alias holds control bytes (" + bad + ")");
        const std::string_view date(rec + 60, 10);
        if (!isStoredDate(date))
            out.push_back(recordText(n) + "last played \"" + utf8Text(date) + "\" is not a date MM-DD-YYYY");
        if (const int32_t first = firstOf[static_cast<size_t>(n)]; first != n)
            out.push_back(recordText(n) + "\"" + fieldText(rec, 30) + "\" is also the name of record " +
                          std::to_string(first) + ", the only one the door uses");
    }
    return out;
}

std::string mendedFile(const PlayerTable& table, std::vector<std::string>& left) {
    std::vector<PlayerRecord> kept;
    kept.reserve(static_cast<size_t>(table.count));
    std::unordered_map<std::string, size_t> firstOf;
    firstOf.reserve(static_cast<size_t>(table.count));
    for (int32_t n = 1; n <= table.count; ++n) {
        if (tornLength(table.at(n)) > 0) continue;  // kept in the dated copy
        PlayerRecord r = table.record(n);
        if (allBlank(r.name, 30)) continue;
        cleanField(r.name, 30);
        cleanField(r.alias, 30);
        const std::string_view date(r.lastPlayed, 10);
        int m = 0, d = 0, y = 0;
        if (!isStoredDate(date)) {
            if (readDate(date, m, d, y)) {
                char fixed[40];
                std::snprintf(fixed, sizeof fixed, "%02d-%02d-%04d", m, d, y);
                std::memcpy(r.lastPlayed, fixed, 10);
            } else {
                left.push_back(recordText(n) + "last played \"" + utf8Text(date) +
                               "\" cannot be read as a date; left as it was");
            }
        }
        const auto [it, first] = firstOf.emplace(std::string(host::trimBlanks(std::string_view(r.name, 30))), kept.size());
        if (first) {
            kept.push_back(r);
            continue;
        }
        PlayerRecord& into = kept[it->second];
        into.totalScore = addToTotal(into.totalScore, r.totalScore);
        if (dayNumber(std::string_view(r.lastPlayed, 10)) > dayNumber(std::string_view(into.lastPlayed, 10)))
            std::memcpy(into.lastPlayed, r.lastPlayed, 10);
    }
    std::string out(kept.size() * kPlayerRecordSize, '\0');
    for (size_t i = 0; i < kept.size(); ++i) encodePlayerRecord(kept[i], out.data() + i * kPlayerRecordSize);
    return out;
}

bool warnOfProblems(AdminContext& ctx, const PlayerTable& table) {
    const size_t problems = findProblems(table).size();
    if (problems == 0) return false;
    std::fprintf(ctx.err, "mosscard-admin: %s: %zu problem%s found (mosscard-admin check lists them)\n",
                 table.shown.c_str(), problems, problems == 1 ? "" : "s");
    return true;
}

int adminCheck(AdminContext& ctx, const std::vector<std::string>& args) {
    return guarded(ctx, [&] {
        const bool repair = flagGiven(args, "check", "--repair");
        enterDoorDirectory(ctx);
        PlayerFile pf;
        PlayerTable table;
        table.shown = shownPath(ctx, kPlayerFileName);
        if (openPlayers(ctx, pf, repair)) {
            lockPlayers(ctx, pf, repair);
            if (repair) removeStaleTemporaries(ctx, pf);
            loadPlayers(ctx, pf, table);
        }
        const std::vector<std::string> problems = findProblems(table);
        for (const std::string& p : problems) std::fprintf(ctx.out, "%s: %s\n", table.shown.c_str(), p.c_str());
        if (problems.empty()) {
            std::fprintf(ctx.out, "%s: %d records, no problems\n", table.shown.c_str(), table.count);
            return adminexit::ok;
        }
        if (!repair) {
            std::fprintf(ctx.out, "%s: %zu problem%s (check --repair mends what it can)\n", table.shown.c_str(),
                         problems.size(), problems.size() == 1 ? "" : "s");
            return adminexit::found;
        }
        std::vector<std::string> left;
        const std::string mended = mendedFile(table, left);
        const std::string copy = keepDatedCopy(ctx, pf, table.whole());
        replacePlayers(ctx, pf, mended);
        onFile(table.shown, [&] { closePlayerFile(pf); });
        for (const std::string& l : left) std::fprintf(ctx.out, "%s: %s\n", table.shown.c_str(), l.c_str());
        std::fprintf(ctx.out, "%s: kept the old file as %s; %zu problem%s, %zu left as %s\n", table.shown.c_str(),
                     copy.c_str(), problems.size(), problems.size() == 1 ? "" : "s", left.size(),
                     left.size() == 1 ? "it was" : "they were");
        return adminexit::found;
    });
}
