// The node's configuration file: every line, every message, the number rules.
#include <sys/stat.h>

#include <cmath>

#include "host/door_files.h"
#include "setup_fixture.h"

namespace {
std::vector<std::string> goodConfig() {
    return {"D:\\BBS\\NODE1", "MOSS BBS", "5",  "3E8",        "STANDARD", "C800", "FFFF",
            "2",              "Jane Sysop", "DORINFO1.DEF", "19200", "0",  "45",   "3"};
}

class Config : public SetupTest {
protected:
    void writeConfig(const std::vector<std::string>& lines) { writeFile("MCARD01.CNF", dosLines(lines)); }
    std::vector<std::string> withLine(int n, const std::string& text) {
        auto lines = goodConfig();
        lines[n - 1] = text;
        return lines;
    }
};
}  // namespace

TEST_F(Config, ReadsEveryLineIntoItsField) {
    writeConfig(goodConfig());
    kit.localMode = 0;
    READCONFIG("MCARD01.CNF");
    EXPECT_EQ(kit.localMode, 1);
    EXPECT_EQ(config.dropPath, "D:\\BBS\\NODE1");
    EXPECT_EQ(config.bbsName, "MOSS BBS");
    EXPECT_EQ(config.comIrq, 5);
    EXPECT_EQ(config.comBase, 0x3E8);
    EXPECT_EQ(config.interfaceType, 0);
    EXPECT_EQ(config.digiMemory, 0xC800);
    EXPECT_EQ(config.digiPort, 0xFFFF);  // the sign bit set, bit for bit
    EXPECT_EQ(static_cast<int16_t>(config.digiPort), -1);
    EXPECT_EQ(config.channel, 2);
    EXPECT_EQ(caller.sysopName, "Jane Sysop");
    EXPECT_EQ(config.dropFileName, "DORINFO1.DEF");
    EXPECT_EQ(config.dropType, droptype::dorinfo);
    EXPECT_EQ(config.lockedRate, 19200);
    EXPECT_EQ(config.maxMinutes, 45);
    EXPECT_EQ(config.maxPlays, 3);
}

TEST_F(Config, InterfaceWordsByTheirFirstLetter) {
    const struct {
        const char* word;
        int16_t type;
    } cases[] = {{"STANDARD", 0}, {"standard", 0}, {"Std", 0}, {"S", 0},       {"DIGIBOARD", 1},
                 {"Digi", 1},     {"d", 1},        {"INT14/EBIOS", 2}, {"i", 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.word);
        writeConfig(withLine(5, c.word));
        config.interfaceType = 9;
        READCONFIG("MCARD01.CNF");
        EXPECT_EQ(config.interfaceType, c.type);
    }
}

TEST_F(Config, ABadInterfaceWordIsRefusedOnTheLocalScreenOnly) {
    for (const char* word : {"", "COM1", " STANDARD", "xyz"}) {
        SCOPED_TRACE(word);
        screen().reset();
        connectCaller();
        writeConfig(withLine(5, word));
        const std::string shown = endingScreen([] { READCONFIG("MCARD01.CNF"); });
        EXPECT_NE(shown.find("Line 5 of Configuration File is Invalid. Need Interface."), std::string::npos);
        EXPECT_NE(shown.find("Must Be : STANDARD, DIGIBOARD, or INT14/EBIOS"), std::string::npos);
        EXPECT_EQ(received(), "");  // the caller sees none of it
    }
}

TEST_F(Config, MissingLinesGiveTheirMessageOrTheErrorTrap) {
    const struct {
        int lines;
        const char* message;  // nullptr: the error trap, failure 62
    } cases[] = {
        {0, nullptr},
        {1, nullptr},
        {2, "Line 5 of Configuration File is Invalid. Need COM Interface."},
        {3, "Line 5 of Configuration File is Invalid. Need COM Interface."},
        {4, "Line 5 of Configuration File is Invalid. Need COM Interface."},
        {5, "Line 6 of Configuration File is Invalid. Need DigiBoard Memory Address."},
        {6, "Line 7 of Configuration File is Invalid. Need DigiBoard I/O Port."},
        {7, "Line 8 of Configuration File is Invalid. Need DigiBoard Channel #."},
        {8, nullptr},
        {10, nullptr},
        {13, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lines);
        screen().reset();
        auto lines = goodConfig();
        lines.resize(c.lines);
        writeConfig(lines);
        if (c.message) {
            EXPECT_NE(endingScreen([] { READCONFIG("MCARD01.CNF"); }).find(c.message), std::string::npos);
        } else {
            EXPECT_EQ(failureOf([] { READCONFIG("MCARD01.CNF"); }), failure::pastEnd);
        }
    }
    // Exactly 14 lines is complete; more are not read.
    auto lines = goodConfig();
    lines.push_back("whatever follows");
    writeConfig(lines);
    EXPECT_NO_THROW(READCONFIG("MCARD01.CNF"));
}

TEST_F(Config, AChannelToOpenMustBeANumber) {
    // interface, line 8 -> the channel, or -1000 for the line 8 message
    const struct { const char* interface; const char* line8; int channel; } cases[] = {
        {"DIGIBOARD", "3", 3},   {"DIGIBOARD", " 12 (rack 2)", 12}, {"DIGIBOARD", "three", -1000},
        {"INT14/EBIOS", "0", 0}, {"INT14/EBIOS", "", -1000},        {"INT14/EBIOS", "-1", -1},
        {"STANDARD", "abc", 0},  // any value: STANDARD opens no channel
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.interface) + " " + c.line8);
        screen().reset();
        auto lines = withLine(5, c.interface);
        lines[7] = c.line8;
        writeConfig(lines);
        if (c.channel == -1000) {
            const std::string shown = endingScreen([] { READCONFIG("MCARD01.CNF"); });
            EXPECT_NE(shown.find("Line 8 of Configuration File is Invalid. Need DigiBoard Channel #."), std::string::npos);
        } else {
            READCONFIG("MCARD01.CNF");
            EXPECT_EQ(config.channel, c.channel);
        }
    }
}

TEST_F(Config, ThreeOrFourLinesStillReadTheComLines) {
    writeConfig({"C:\\BBS", "MOSS", "7"});
    EXPECT_THROW(READCONFIG("MCARD01.CNF"), DoorExit);
    EXPECT_EQ(config.comIrq, 7);
    EXPECT_EQ(config.comBase, 0);
}

TEST_F(Config, NumberRules) {
    const struct {
        const char* text;
        double value;
    } numbers[] = {{"3.5", 3.5},    {"2.5", 2.5}, {"  12abc", 12}, {"abc", 0},     {"", 0},     {"-7", -7},
                   {"+8", 8},       {"1E3", 1000}, {"1.5D2", 150}, {"2E", 2},     {".25", 0.25}, {"1e-999", 0},
                   {"1,000", 1},    {"$5", 0}};
    for (const auto& n : numbers) {
        SCOPED_TRACE(n.text);
        EXPECT_EQ(leadingNumber(n.text), n.value);
    }
    EXPECT_TRUE(std::isinf(leadingNumber("1E999")));

    const struct {
        double value;
        bool fits;
        int16_t rounded;
    } rounding[] = {{3.5, true, 4},       {2.5, true, 2},        {-2.5, true, -2},     {0.5, true, 0},
                    {1.5, true, 2},       {2.4999, true, 2},     {32767, true, 32767}, {32767.5, false, 0},
                    {-32768, true, -32768}, {-32768.6, false, 0}, {40000, false, 0},   {HUGE_VAL, false, 0}};
    for (const auto& r : rounding) {
        SCOPED_TRACE(r.value);
        int16_t out = 0;
        EXPECT_EQ(fitInt16(r.value, out), r.fits);
        if (r.fits) {
            EXPECT_EQ(out, r.rounded);
        }
    }
    int32_t wide = 0;
    EXPECT_TRUE(fitInt32(2147483647.0, wide));
    EXPECT_EQ(wide, 2147483647);
    EXPECT_FALSE(fitInt32(2147483648.0, wide));

    const struct {
        const char* text;
        bool fits;
        uint16_t value;
    } hex[] = {{"3E8", true, 0x3E8}, {"FFFF", true, 0xFFFF}, {"ffff", true, 0xFFFF}, {"8000", true, 0x8000},
               {"0003E8", true, 0x3E8}, {" 2F8", true, 0x2F8}, {"3G", true, 3}, {"", true, 0},
               {"&H3E8", true, 0}, {"10000", false, 0}, {"FFFFFFFFFFFFFFFFFFFF", false, 0}};
    for (const auto& h : hex) {
        SCOPED_TRACE(h.text);
        uint16_t out = 0;
        EXPECT_EQ(fitHex16(h.text, out), h.fits);
        if (h.fits) {
            EXPECT_EQ(out, h.value);
        }
    }
}

TEST_F(Config, DecimalLinesRoundHalvesToEven) {
    auto lines = goodConfig();
    lines[12] = "3.5";
    lines[13] = "2.5";
    writeConfig(lines);
    READCONFIG("MCARD01.CNF");
    EXPECT_EQ(config.maxMinutes, 4);
    EXPECT_EQ(config.maxPlays, 2);
}

TEST_F(Config, ANumberTooLargeForItsFieldIsRefusedNamingTheLine) {
    const struct {
        int line;
        const char* text;
    } cases[] = {{3, "99999"}, {4, "10000"}, {6, "1C800"}, {8, "-40000"}, {11, "3000000000"}, {13, "32768"},
                 {14, "1E9"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        screen().reset();
        writeConfig(withLine(c.line, c.text));
        const std::string shown = endingScreen([] { READCONFIG("MCARD01.CNF"); });
        EXPECT_NE(shown.find("Line " + std::to_string(c.line) +
                             " of Configuration File is Invalid. Number Out of Range."),
                  std::string::npos);
    }
}

TEST_F(Config, DropFileNameSelectsTheReader) {
    const struct {
        const char* name;
        int16_t type;
    } cases[] = {{"DOOR.SYS", 0},     {"door.sys", 0},     {"DORINFO1.DEF", 1}, {"dorinfo1.def", 1},
                 {"DORINFO.DEF", 1},  {"SFDOORS.DAT", 2},  {"sfdoors.dat", 2},  {"CALLINFO.BBS", 3},
                 {"callinfo.bbs", 3}, {"DOOR32.SYS", 4},   {"door32.sys", 4},   {"CHAIN.TXT", 0},
                 {"", 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(dropTypeOf(c.name), c.type);
    }
    writeConfig(withLine(10, "door32.sys"));
    READCONFIG("MCARD01.CNF");
    EXPECT_EQ(config.dropType, droptype::door32);
}

TEST_F(Config, AMissingFileNamesTheRealDirectoryWithOneSeparator) {
    std::string shown = endingScreen([] { READCONFIG("MCARD07.CNF"); });
    EXPECT_NE(shown.find("ERROR - Could not find configuration file in " + dir + "/MCARD07.CNF"),
              std::string::npos);

    // A directory where the file should be is not a file to read.
    mkdir((dir + "/MCARD08.CNF").c_str(), 0755);
    screen().reset();
    shown = endingScreen([] { READCONFIG("MCARD08.CNF"); });
    EXPECT_NE(shown.find("configuration file in " + dir + "/MCARD08.CNF"), std::string::npos);

    // In the root directory there is still one separator only.
    host::changeDirectory("/");
    screen().reset();
    shown = endingScreen([] { READCONFIG("NOSUCH99.CNF"); });
    host::changeDirectory(dir);
    EXPECT_NE(shown.find("configuration file in /NOSUCH99.CNF"), std::string::npos);
    EXPECT_EQ(shown.find("//"), std::string::npos);
}

TEST_F(Config, WhatLinuxWritersLeaveReadsTheSame) {
    std::string lf;
    for (const std::string& l : withLine(1, "/srv/bbs/node1/")) lf += l + "\n";
    writeFile("mcard01.cnf", lf + "\x1A");  // lower-case name, LF ends, end-of-file byte
    READCONFIG("MCARD01.CNF");
    EXPECT_EQ(config.dropPath, "/srv/bbs/node1");
    EXPECT_EQ(config.maxPlays, 3);
    EXPECT_EQ(config.bbsName, "MOSS BBS");

    // The end-of-file byte ends the file even where lines should follow it.
    auto lines = goodConfig();
    writeFile("mcard01.cnf", dosLines({lines[0], lines[1], lines[2], lines[3]}) + "\x1A" + dosLines(lines));
    EXPECT_NE(endingScreen([] { READCONFIG("MCARD01.CNF"); }).find("Need COM Interface."), std::string::npos);
}

TEST_F(Config, ADosDirectoryKeepsItsFormWithoutATrailingSeparator) {
    const struct {
        const char* written;
        const char* kept;
    } cases[] = {{"D:\\BBS\\NODE1\\", "D:\\BBS\\NODE1"}, {"D:\\", "D:"}, {"/", ""}, {"C:\\BBS  ", "C:\\BBS"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.written);
        writeConfig(withLine(1, c.written));
        READCONFIG("MCARD01.CNF");
        EXPECT_EQ(config.dropPath, c.kept);
    }
}

TEST_F(Config, TheShippedConfigurationsAreComplete) {
    const std::string data = MOSSCARD_DATA_DIR "/";
    for (const char* name : {"MCARD01.CNF", "mcard.cnf"}) {
        SCOPED_TRACE(name);
        config = DoorConfig{};
        READCONFIG(data + name);
        EXPECT_EQ(config.dropPath, ".");
        EXPECT_EQ(config.dropType, droptype::door32);
        EXPECT_EQ(config.interfaceType, 0);
        EXPECT_GT(config.maxMinutes, 0);
        EXPECT_GT(config.maxPlays, 0);
    }
}
