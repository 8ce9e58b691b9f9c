// The league between boards: packets written, signed, read and taken into the league table;
// what is refused; the standings every board prints alike; the web pages.
#include <sys/stat.h>

#include <fstream>

#include "admin/league_bulletin.h"
#include "admin/league_table.h"
#include "host/name_bytes.h"
#include "admin_fixture.h"

namespace {
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}
void writeText(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// A packet with these aliases (totals 10, 20, ...), signed by a key of its own.
std::string signedPacket(const std::vector<std::string>& aliases, uint64_t sequence = 7,
                         const std::string& address = "21:1/300", std::string* secretOut = nullptr) {
    league::Packet p;
    std::string secret;
    league::newKeyPair(p.key, secret);
    p.board = "Charlie";
    p.address = address;
    p.sequence = sequence;
    p.date = "2026-12-13";
    int32_t total = 0;
    for (const std::string& a : aliases) p.players.push_back({a, total += 10, "2026-12-01"});
    if (secretOut) *secretOut = secret;
    return league::writePacket(p, secret);
}
}  // namespace

class League : public AdminTest {
protected:
    // A command on the door directory `board` (a directory inside the test's own).
    AdminRun on(const std::string& board, const std::vector<std::string>& args) {
        doorDir = dir + "/" + board;
        const AdminRun r = run(adminLeague, args);
        doorDir = ".";
        host::changeDirectory(dir);
        return r;
    }
    void board(const std::string& name, const std::string& address, const std::string& players) {
        mkdir((dir + "/" + name).c_str(), 0755);
        writeText(dir + "/" + name + "/player.dat", players);
        const AdminRun r = on(name, {"init", "--board", name, "--address", address});
        ASSERT_EQ(r.status, 0) << r.err;
    }
    std::string table(const std::string& b) { return readFile(dir + "/" + b + "/league.dat"); }
};

TEST_F(League, TwoBoardsExchangePacketsAndPrintTheSameStandings) {
    board("alpha", "21:1/100", recordBytes("JANE ROE", "ACE", "12-10-2026", 450) +
                                   recordBytes("JOHN DOE", "J\x9ARGEN", "12-11-2026", 120) + recordBytes("NEW", "NEW", std::string(10, ' '), 0));
    board("bravo", "21:1/200", recordBytes("MARY MAJOR", "MARY MAJOR", "12-09-2026", 450) +
                                   recordBytes("RICK ROE", "ZED", "12-12-2026", 300));
    ASSERT_EQ(on("alpha", {"export", "-o", "a.pkt"}).status, 0);
    ASSERT_EQ(on("bravo", {"export", "-o", "b.pkt"}).status, 0);

    // The alias only: a caller's real name never leaves the board unless it is the alias.
    const std::string a = readFile(dir + "/a.pkt");
    EXPECT_EQ(a.find("JANE ROE"), std::string::npos);
    EXPECT_NE(a.find("p 120 2026-12-11 J\xC3\x9CRGEN\n"), std::string::npos) << "code page 437 travels as UTF-8:\n" << a;
    EXPECT_NE(a.find("p 0 - NEW\n"), std::string::npos) << "a record without a date:\n" << a;

    AdminRun r = on("alpha", {"import", "b.pkt"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("\"bravo\" (21:1/200): 2 players of 2026-12-12 taken"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("trusted from now on"), std::string::npos) << r.out;
    ASSERT_EQ(on("bravo", {"import", "a.pkt"}).status, 0);

    const AdminRun left = on("alpha", {"bulletin", "--ascii", "--top", "20"});
    const AdminRun right = on("bravo", {"bulletin", "--ascii", "--top", "20"});
    EXPECT_EQ(left.out, right.out);
    // Equal totals share a rank and are ordered by alias: the same order on every board.
    for (const char* row : {"    1  ACE                             alpha                   450  12-10-2026\r\n",
                            "    1  MARY MAJOR                      bravo                   450  12-09-2026\r\n",
                            "    3  ZED                             bravo                   300  12-12-2026\r\n",
                            "    4  J?RGEN                          alpha                   120  12-11-2026\r\n",
                            "    5  NEW                             alpha                     0  -\r\n"})
        EXPECT_NE(left.out.find(row), std::string::npos) << row << left.out;
    EXPECT_LT(left.out.find("ACE"), left.out.find("MARY MAJOR"));
    EXPECT_NE(left.out.find("The top 5 of 2 boards on 12-12-2026"), std::string::npos) << left.out;
    const AdminRun ansi = on("alpha", {"bulletin", "--ansi"});
    EXPECT_NE(ansi.out.find("J\x9ARGEN"), std::string::npos) << "the letter is the PC's again in ANSI";
    for (size_t at = 0, nl; (nl = left.out.find("\r\n", at)) != std::string::npos; at = nl + 2) EXPECT_LE(nl - at, 79u);

    // A new export replaces the board's old standing everywhere.
    writeText(dir + "/bravo/player.dat", recordBytes("RICK ROE", "ZED", "12-12-2026", 900));
    ASSERT_EQ(on("bravo", {"export", "-o", "b2.pkt"}).status, 0);
    EXPECT_EQ(on("alpha", {"import", "b2.pkt"}).status, 0);
    EXPECT_EQ(on("alpha", {"bulletin", "--ascii"}).out, on("bravo", {"bulletin", "--ascii"}).out);
    EXPECT_EQ(on("alpha", {"bulletin", "--ascii"}).out.find("MARY MAJOR"), std::string::npos);
}

TEST_F(League, ForgedReplayedCutAndForeignPacketsAreRefusedAndChangeNothing) {
    board("alpha", "21:1/100", recordBytes("JANE ROE", "ACE", "12-10-2026", 450));
    board("bravo", "21:1/200", recordBytes("RICK ROE", "ZED", "12-12-2026", 300));
    ASSERT_EQ(on("bravo", {"export", "-o", "old.pkt"}).status, 0);
    ASSERT_EQ(on("bravo", {"export", "-o", "new.pkt"}).status, 0);
    ASSERT_EQ(on("alpha", {"import", "new.pkt"}).status, 0);
    ASSERT_EQ(on("alpha", {"export", "-o", "a.pkt"}).status, 0);
    const std::string good = readFile(dir + "/new.pkt");

    // Another door directory that claims bravo's address with a key of its own.
    board("impostor", "21:1/200", recordBytes("X", "ZED", "12-12-2026", 99999));
    ASSERT_EQ(on("impostor", {"export", "-o", "impostor.pkt"}).status, 0);
    board("alpha2", "21:1/100", recordBytes("X", "ACE", "12-12-2026", 99999));
    ASSERT_EQ(on("alpha2", {"export", "-o", "alpha2.pkt"}).status, 0);
    std::string forged = good;
    forged.replace(forged.find("p 300"), 5, "p 999");
    std::string reused = readFile(dir + "/a.pkt");  // a sequence taken already, other bytes

    const struct {
        const char* name;
        std::string bytes;
        const char* says;
    } cases[] = {
        {"forged", forged, "the signature does not match the packet; refused"},
        {"replayed", readFile(dir + "/old.pkt"), "is not newer than packet"},
        {"cut", good.substr(0, good.size() / 2), "not a league packet that can be read: "},
        {"cut-at-a-line", good.substr(0, good.find("end\n")), "expected \"end\""},
        {"no-signature", good.substr(0, good.find("sign ")), "expected \"sign ...\", the packet is cut short"},
        {"other-key", readFile(dir + "/impostor.pkt"), "not the key 0"},
        {"own-address", readFile(dir + "/alpha2.pkt"), "claims this board's own address under another key"},
        {"empty", "", "cut short"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        writeText(dir + "/" + c.name, c.bytes);
        const std::string before = table("alpha");
        const AdminRun r = on("alpha", {"import", c.name});
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.out, "");
        if (std::string(c.name) != "other-key") EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
        else EXPECT_NE(r.err.find("first seen for this board; refused"), std::string::npos) << r.err;
        EXPECT_EQ(table("alpha"), before);
    }
    // One good packet among refused ones is still taken; the status says something was refused.
    writeText(dir + "/newer.pkt", "");
    ASSERT_EQ(on("bravo", {"export", "-o", "newer.pkt"}).status, 0);
    const AdminRun r = on("alpha", {"import", "forged", "newer.pkt", "missing.pkt"});
    EXPECT_EQ(r.status, 3);
    EXPECT_NE(r.out.find("newer.pkt: \"bravo\""), std::string::npos);
    EXPECT_NE(r.err.find("missing.pkt: no such file"), std::string::npos) << r.err;
}

TEST_F(League, TheSysopTrustsANewKeyOrForgetsABoard) {
    board("alpha", "21:1/100", recordBytes("JANE ROE", "ACE", "12-10-2026", 450));
    std::string secret;
    writeText(dir + "/c1.pkt", signedPacket({"CAT"}, 7));
    ASSERT_EQ(on("alpha", {"import", "c1.pkt"}).status, 0);
    // Charlie's sysop made a new key: refused until the sysop here takes it.
    const std::string again = signedPacket({"CAT", "DOG"}, 8, "21:1/300", &secret);
    writeText(dir + "/c2.pkt", again);
    EXPECT_EQ(on("alpha", {"import", "c2.pkt"}).status, 1);
    const std::string key = league::toHex(league::publicOf(secret));
    AdminRun r = on("alpha", {"trust", "21:1/300", key});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("standings signed by its old key are dropped"), std::string::npos) << r.out;
    EXPECT_EQ(on("alpha", {"bulletin", "--ascii"}).out.find("CAT"), std::string::npos);
    EXPECT_EQ(on("alpha", {"import", "c2.pkt"}).status, 0);
    EXPECT_NE(on("alpha", {"bulletin", "--ascii"}).out.find("DOG"), std::string::npos);
    EXPECT_NE(on("alpha", {"boards"}).out.find(key), std::string::npos);

    r = on("alpha", {"forget", "21:1/300"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(on("alpha", {"bulletin", "--ascii"}).out.find("DOG"), std::string::npos);
    EXPECT_EQ(on("alpha", {"forget", "21:1/300"}).status, 1);
    EXPECT_EQ(on("alpha", {"forget", "21:1/100"}).status, 1) << "the board's own address stays";
    EXPECT_EQ(on("alpha", {"trust", "21:1/300", "xyz"}).status, 2);
    EXPECT_EQ(on("alpha", {"trust", "nowhere", key}).status, 2);
}

TEST_F(League, TheIdentityIsTheOwnersAloneAndSequencesOnlyRise) {
    board("alpha", "21:1/100", recordBytes("JANE ROE", "ACE", "12-10-2026", 450));
    struct stat st{};
    ASSERT_EQ(stat((dir + "/alpha/league.key").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(on("alpha", {"init", "--board", "again", "--address", "21:1/100"}).status, 1) << "never overwrites a key";
    EXPECT_EQ(on("alpha", {"init", "--board", "bad\x1b[2J", "--address", "21:1/100"}).status, 2);
    EXPECT_EQ(on("alpha", {"init", "--board", "x", "--address", "21-1-100"}).status, 2);

    std::vector<uint64_t> sequences;
    for (int year : {2026, 2026, 2025}) {  // twice in the same second, then a clock set back
        clock.t.year = year;
        ASSERT_EQ(on("alpha", {"export", "-o", "p.pkt"}).status, 0);
        league::Packet p;
        ASSERT_EQ(league::parsePacket(readFile(dir + "/p.pkt"), p), "");
        EXPECT_TRUE(league::signatureHolds(p));
        sequences.push_back(p.sequence);
    }
    EXPECT_EQ(sequences[0], 20261212100000u);
    EXPECT_EQ(sequences[1], sequences[0] + 1);
    EXPECT_EQ(sequences[2], sequences[1] + 1);
    ASSERT_EQ(stat((dir + "/alpha/league.key").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

// The sysop's program may run as root: a lock file that is a link (one left dangling to a file
// elsewhere) is refused, and nothing is made where it leads.
TEST_F(League, ALockFileThatIsALinkIsRefusedAndNothingIsMadeWhereItLeads) {
    board("alpha", "21:1/100", recordBytes("JANE ROE", "ACE", "12-10-2026", 450));
    const std::string elsewhere = dir + "/not-the-boards";
    ASSERT_EQ(unlink((dir + "/alpha/league.lock").c_str()), 0);
    ASSERT_EQ(symlink(elsewhere.c_str(), (dir + "/alpha/league.lock").c_str()), 0);
    const AdminRun r = on("alpha", {"export", "-o", "p.pkt"});
    EXPECT_EQ(r.status, 3);
    EXPECT_NE(r.err.find("league.lock"), std::string::npos) << r.err;
    EXPECT_NE(access(elsewhere.c_str(), F_OK), 0) << "the link's target was created";
}

TEST(LeaguePacket, TheReaderRefusesWhatIsNotAPacketWithAReason) {
    const std::string good = signedPacket({"ANN", "BOB SMITH"});
    league::Packet p;
    ASSERT_EQ(league::parsePacket(good, p), "");
    ASSERT_EQ(p.players.size(), 2u);
    EXPECT_EQ(p.players[1].alias, "BOB SMITH");
    EXPECT_EQ(p.players[1].total, 20);
    EXPECT_TRUE(league::signatureHolds(p));

    auto with = [&](const std::string& from, const std::string& to) {
        std::string s = good;
        const size_t at = s.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        return at == std::string::npos ? s : s.replace(at, from.size(), to);
    };
    const struct {
        std::string bytes;
        const char* says;
    } bad[] = {
        {with("MOSSCARD LEAGUE 1", "MOSSCARD LEAGUE 2"), "another version"},
        {with("MOSSCARD LEAGUE 1", "PK\x03\x04"), "not a league packet"},
        {with("\n", "\r\n"), "its lines end in CR LF"},
        {with("p 10 ", "p 010 "), "a total must be a whole number"},
        {with("p 10 ", "p 2147483648 "), "a total must be a whole number"},
        {with("p 10 2026-12-01", "p 10 2026-13-01"), "last day must be YYYY-MM-DD"},
        {with(" ANN\n", " " + std::string(31, 'A') + "\n"), "an alias must be 1 to 30 characters"},
        {with(" ANN\n", " \xC3\n"), "an alias must be 1 to 30 characters of UTF-8"},
        {with(" ANN\n", " \xC0\x80\n"), "of UTF-8"},
        {with(" ANN\n", " \xED\xA0\x80\n"), "of UTF-8"},
        {with(" ANN\n", "  ANN\n"), "without blanks at its ends"},
        {with("players 2", "players 3"), "expected \"p ...\""},
        {with("players 2", "players 10001"), "0 to 10000"},
        {with("address 21:1/300", "address 21:1"), "not a board address"},
        {with("sequence 7", "sequence 0"), "from 1 up"},
        {with("key ", "key 00"), "64 hex digits"},
        {good + "more\n", "nothing may follow the signature"},
        {with(" ANN\n", " " + std::string(600, 'A') + "\n"), "longer than 512 bytes"},
        {std::string(league::kMaxPacketBytes + 1, '\n'), "more than a packet may hold"},
    };
    for (const auto& c : bad) {
        const std::string err = league::parsePacket(c.bytes, p);
        EXPECT_NE(err.find(c.says), std::string::npos) << "said: " << err << "\nwanted: " << c.says;
    }
}

TEST(LeaguePacket, NamesFromOtherBoardsAreShownSafelyEverywhere) {
    // Escape sequences, a C1 control, a right-to-left override and markup in an alias; and
    // printable letters whose code page 437 bytes a terminal reads as CSI and DCS (cent, E acute).
    const std::string hostile = "\x1b[2J\xC2\x9B" "1m\xE2\x80\xAE<b>&\"";
    const std::string c1Letters = "CENT\xC2\xA2 \xC3\x89" "CU";
    league::Packet p;
    ASSERT_EQ(league::parsePacket(signedPacket({hostile, "J\xC3\x9CRGEN \xE2\x98\x83", c1Letters}), p), "");
    EXPECT_EQ(p.players[0].alias, "?[2J?1m?<b>&\"");
    league::Table t;
    std::string bytes = signedPacket({hostile, "J\xC3\x9CRGEN \xE2\x98\x83", c1Letters});
    league::Identity own;
    std::string ownKey;
    league::newKeyPair(ownKey, own.secret);
    own.address = "21:1/100";
    ASSERT_EQ(league::offerPacket(t, own, p, bytes).outcome, league::Outcome::taken);
    const std::vector<league::Row> rows = league::standings(t, 10);
    const std::string ansi = league::leagueBulletin(rows, 1, league::Form::ansi, "12-13-2026");
    const std::string ascii = league::leagueBulletin(rows, 1, league::Form::ascii, "12-13-2026");
    const std::string html = league::leagueBulletin(rows, 1, league::Form::html, "12-13-2026");
    EXPECT_NE(ansi.find("J\x9ARGEN ?"), std::string::npos) << "a letter the PC has, a snowman it has not";
    EXPECT_NE(ascii.find("J?RGEN ?"), std::string::npos);
    for (const std::string* text : {&ansi, &ascii}) {
        size_t escapes = 0, pos = 0;
        while ((pos = text->find('\x1b', pos)) != std::string::npos) {
            EXPECT_EQ(text->compare(pos, 2, "\x1b["), 0);
            ++escapes, ++pos;
        }
        EXPECT_EQ(text->find("\x1b[2J"), std::string::npos);
        EXPECT_EQ(text->find('\x9B'), std::string::npos);
        EXPECT_EQ(text->find('\x90'), std::string::npos);
    }
    EXPECT_NE(ansi.find("CENT? ?CU"), std::string::npos);
    EXPECT_NE(html.find("?[2J?1m?&lt;b&gt;&amp;&quot;"), std::string::npos) << html;
    EXPECT_NE(html.find("J\xC3\x9CRGEN \xE2\x98\x83"), std::string::npos);
    EXPECT_EQ(html.find("<script"), std::string::npos);
    EXPECT_EQ(html.find("<b>"), std::string::npos);
    EXPECT_NE(html.find("<meta charset=\"utf-8\">"), std::string::npos);
}

TEST_F(League, TheBoardsOwnBulletinAsAWebPage) {
    writeFile("player.dat", recordBytes("ANN", "A<NN>\x9A", "12-01-2026", 50) + recordBytes("EVIL", "\x1b[2J", "12-02-2026", 70));
    const AdminRun r = run(adminBulletin, {"--html", "-o", "scores.html"});
    EXPECT_EQ(r.status, 1) << "the control bytes are a problem of the file, as for the text bulletin";
    const std::string page = fileBytes("scores.html");
    EXPECT_EQ(page.rfind("<!DOCTYPE html>", 0), 0u);
    EXPECT_NE(page.find("<td class=\"alias\">A&lt;NN&gt;\xC3\x9C</td>"), std::string::npos) << page;
    EXPECT_NE(page.find("<td class=\"alias\">?[2J</td>"), std::string::npos) << page;
    EXPECT_LT(page.find("?[2J"), page.find("A&lt;NN"));
    EXPECT_EQ(page.find('\x1b'), std::string::npos);
    EXPECT_EQ(page.find("<script"), std::string::npos);
}

TEST_F(League, EveryLetterOfCodePage437TravelsAndComesBackAsItsByte) {
    // Aliases holding every printable byte a name may hold (from 0x21 up), 30 to a player.
    std::string letters;
    for (int b = 0x21; b <= 0xFF; ++b)
        if (!host::actsOnTerminal(static_cast<uint8_t>(b))) letters += static_cast<char>(b);
    std::vector<std::string> aliases;
    std::string players;
    for (size_t at = 0; at < letters.size(); at += 30) {
        aliases.push_back(letters.substr(at, 30));
        players += recordBytes("P" + std::to_string(at), aliases.back(), "12-01-2026", static_cast<int32_t>(1000 - at));
    }
    board("alpha", "21:1/100", players);
    board("bravo", "21:1/200", "");
    ASSERT_EQ(on("alpha", {"export", "-o", "a.pkt"}).status, 0);
    const AdminRun r = on("bravo", {"import", "a.pkt"});
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string ansi = on("bravo", {"bulletin", "--ansi", "--top", "50"}).out;
    for (const std::string& a : aliases) EXPECT_NE(ansi.find(a), std::string::npos) << a;
}
