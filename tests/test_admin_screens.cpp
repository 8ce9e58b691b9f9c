// mosscard-admin screens: the built program packs, lists and unpacks a library.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "admin_program.h"
#include "scratch_dir.h"

namespace fs = std::filesystem;

namespace {
std::string slurp(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

class AdminScreens : public ::testing::Test {
protected:
    const ScratchDir scratch{false};
    const fs::path dir = scratch.path;
    std::string output;

    // Runs mosscard-admin -d DIR with the words; its exit status, its output in `output`.
    int admin(const std::string& words) { return runAdminProgram("-d '" + dir.string() + "' " + words, output); }
    void write(const fs::path& path, const std::string& bytes) {
        fs::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << bytes;
    }
};
}  // namespace

TEST_F(AdminScreens, EveryShippedScreenComesBackByteForByte) {
    const fs::path shipped = fs::path(MOSSCARD_DATA_DIR) / "screens";
    ASSERT_EQ(admin("screens pack '" + shipped.string() + "'"), 0) << output;
    // The library the build laid into the sample directory is this one.
    for (const char* name : {"graphic.ndx", "graphic.dat"})
        EXPECT_EQ(slurp(dir / name), slurp(fs::path(MOSSCARD_DATA_DIR) / name)) << name;

    ASSERT_EQ(admin("screens list"), 0) << output;
    for (const char* name : {"MOSSCARD.SCR", "help.me", "ansi.hlp"})
        EXPECT_NE(output.find(name), std::string::npos) << output;

    ASSERT_EQ(admin("screens unpack '" + (dir / "out").string() + "'"), 0) << output;
    int files = 0;
    for (const auto& e : fs::directory_iterator(shipped)) {
        ++files;
        EXPECT_EQ(slurp(dir / "out" / e.path().filename()), slurp(e.path())) << e.path();
    }
    EXPECT_EQ(files, 3);
    EXPECT_EQ(std::distance(fs::directory_iterator(dir / "out"), fs::directory_iterator{}), files);
}

TEST_F(AdminScreens, RefusesWhatTheDoorCouldNotShow) {
    const struct {
        const char* what;
        std::string name;
        size_t size;
    } cases[] = {
        {"a name longer than 12 characters", "TITLESCREENS1", 10},
        {"a comma in the name", "A,B.SCR", 10},
        {"more than 32,767 bytes", "BIG.SCR", 32768},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(dir / "in");
        write(dir / "in" / "GOOD.SCR", "good");
        write(dir / "in" / c.name, std::string(c.size, 'x'));
        EXPECT_EQ(admin("screens pack '" + (dir / "in").string() + "'"), 1);
        EXPECT_NE(output.find(c.name), std::string::npos) << output;
        EXPECT_FALSE(fs::exists(dir / "graphic.ndx")) << "nothing half made";
    }
    write(dir / "in2" / "help.me", "a");
    write(dir / "in2" / "HELP.ME", "b");
    EXPECT_EQ(admin("screens pack '" + (dir / "in2").string() + "'"), 1) << "two names the door cannot tell apart";
}

TEST_F(AdminScreens, UnpackWritesOnlyIntoItsFolder) {
    write(dir / "graphic.dat", "abcdef");
    write(dir / "graphic.ndx", "../evil,1,3\r\nok.scr,4,3\r\nOK.SCR,1,3\r\nshort.scr,5,10\r\n");
    EXPECT_EQ(admin("screens unpack '" + (dir / "out").string() + "'"), 1) << output;
    EXPECT_FALSE(fs::exists(dir / "evil"));
    EXPECT_EQ(slurp(dir / "out" / "ok.scr"), "def") << "the first of two like names, as the door shows it";
    EXPECT_EQ(slurp(dir / "out" / "short.scr"), "ef");
    EXPECT_NE(output.find("only 2 of its 10 bytes"), std::string::npos) << output;

    write(dir / "graphic.ndx", "ok.scr,1,3\r\ncut.scr,4\r\n");
    EXPECT_EQ(admin("screens list"), 1);
    EXPECT_NE(output.find("entry 2"), std::string::npos) << output;
}

// Names in graphic.ndx reach the sysop's terminal as the PC shows them: an ESC, a BEL or an
// 8-bit CSI in a name is a glyph on the screen, never a command to the terminal.
TEST_F(AdminScreens, NamesFromTheIndexCannotActOnTheSysopsTerminal) {
    write(dir / "graphic.dat", "abcdefghi");
    write(dir / "graphic.ndx", "A\x1b[2J\a,1,3\r\nB\x9b" "5m,4,3\r\nok.scr,7,3\r\n");
    for (const std::string& words : {std::string("screens list"), "screens unpack '" + (dir / "out").string() + "'"}) {
        SCOPED_TRACE(words);
        admin(words);
        for (char c : output) EXPECT_FALSE(static_cast<unsigned char>(c) < 32 && c != '\n') << output;
        EXPECT_EQ(output.find("\x9b"), std::string::npos) << output;
        EXPECT_NE(output.find(words == "screens list" ? "A\xE2\x86\x90[2J\xE2\x80\xA2" : "\"A\xE2\x86\x90[2J\xE2\x80\xA2\""),
                  std::string::npos) << output;
        EXPECT_NE(output.find("B\xC2\xA2" "5m"), std::string::npos) << output;
    }
    EXPECT_EQ(slurp(dir / "out" / "B\x9b" "5m"), "def");
}

// A library file replaced by a link out of the door directory is not read, whoever runs the tool.
TEST_F(AdminScreens, ALibraryFileThatLeadsOutOfTheDoorDirectoryIsNotRead) {
    const ScratchDir outside{false};
    outside.write("secret", "SECRET,1,6\r\n");
    write(dir / "graphic.dat", "SECRET");
    fs::create_symlink(fs::path(outside.path) / "secret", dir / "graphic.ndx");
    for (const std::string& words : {std::string("screens list"), "screens unpack '" + (dir / "out").string() + "'"}) {
        EXPECT_EQ(admin(words), 1) << words;
        EXPECT_NE(output.find("graphic.ndx: a link out of the door directory (to " +
                              fs::canonical(fs::path(outside.path) / "secret").string() + "); not opened"),
                  std::string::npos)
            << output;
        EXPECT_EQ(output.find("SECRET"), std::string::npos) << output;
    }
    EXPECT_FALSE(fs::exists(dir / "out" / "SECRET"));
}

TEST_F(AdminScreens, PlayDirectoryGetsANewerLibraryAndKeepsEverythingElse) {
    const fs::path src = dir / "data", run = dir / "run";
    const std::string layout = std::string("'") + MOSSCARD_DATA_DIR + "/../tools/layout-run.sh' '" + src.string() +
                               "' '" + run.string() + "'";
    write(src / "mcard.cnf", "shipped");
    write(src / "graphic.ndx", "A,1,1\r\n");
    write(src / "graphic.dat", "1");
    write(src / "ansi.hlp", "help 1");
    ASSERT_EQ(std::system(layout.c_str()), 0);
    write(run / "mcard.cnf", "edited");
    write(run / "player.dat", "scores");
    const auto now = fs::file_time_type::clock::now();
    for (const char* name : {"graphic.ndx", "graphic.dat", "ansi.hlp"})
        fs::last_write_time(run / name, now - std::chrono::seconds(10));  // laid out a while ago

    write(src / "mcard.cnf", "shipped again");
    write(src / "graphic.dat", "2");  // repacked: both files new
    write(src / "graphic.ndx", "B,1,1\r\n");
    write(src / "ansi.hlp", "help 2");
    ASSERT_EQ(std::system(layout.c_str()), 0);
    EXPECT_EQ(slurp(run / "graphic.ndx"), "B,1,1\r\n");
    EXPECT_EQ(slurp(run / "graphic.dat"), "2");
    EXPECT_EQ(slurp(run / "ansi.hlp"), "help 2");
    EXPECT_EQ(slurp(run / "mcard.cnf"), "edited");
    EXPECT_EQ(slurp(run / "player.dat"), "scores");

    // A library packed in the play directory since stays until the sources change again.
    write(run / "graphic.ndx", "MINE,1,1\r\n");
    write(run / "graphic.dat", "m");
    for (const char* name : {"graphic.ndx", "graphic.dat"})
        fs::last_write_time(run / name, now + std::chrono::seconds(10));
    ASSERT_EQ(std::system(layout.c_str()), 0);
    EXPECT_EQ(slurp(run / "graphic.ndx"), "MINE,1,1\r\n");
    EXPECT_EQ(slurp(run / "graphic.dat"), "m");
}
