// `mosscard --check`: a node's set-up read as a call would read it, every problem named in the
// system's terms, and nothing in the door's directory touched.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "game/node_check.h"
#include "scratch_dir.h"

namespace {
namespace fs = std::filesystem;

// A DOOR32.SYS drop file whose values the first test expects back in the report: descriptor 5,
// 38400 bps, caller John Doe and node 3.
const std::string kDoor32 = "2\r\n5\r\n38400\r\nMOSS BBS\r\n17\r\nJohn Doe\r\nJDoe\r\n110\r\n60\r\n1\r\n3\r\n";

std::string config(const std::string& dropDir, const std::string& interface, const std::string& dropFile) {
    return dropDir + "\r\nMOSS BBS\r\n0\r\n0\r\n" + interface + "\r\n0\r\n0\r\n0\r\nSYSOP\r\n" + dropFile +
           "\r\n0\r\n0\r\n60\r\n3\r\n";
}

// A call on COM1 as DOOR.SYS describes it.
std::string doorSys() {
    std::string d = "COM1:\r\n2400\r\n8\r\n2\r\nN\r\nY\r\nY\r\nY\r\nY\r\nANN CALLER\r\n";
    for (int line = 11; line <= 34; ++line) d += "0\r\n";
    return d + "Jane Sysop\r\n";
}

// Every file of the directory with its size and modification time: what "nothing changed" means.
std::map<std::string, std::pair<uintmax_t, fs::file_time_type>> snapshot(const std::string& dir) {
    std::map<std::string, std::pair<uintmax_t, fs::file_time_type>> files;
    // A directory gets size 0 but keeps its modification time. Creating or removing a file inside
    // it therefore still changes the snapshot.
    for (const auto& e : fs::recursive_directory_iterator(dir))
        files[e.path().string()] = {e.is_regular_file() ? e.file_size() : 0, fs::last_write_time(e.path())};
    return files;
}

// Each test starts from its own scratch copy of the door's directory, and report holds the text of
// the latest checkNode call.
class NodeCheck : public ::testing::Test {
protected:
    std::optional<ScratchDir> scratch;
    std::string dir;
    std::string report;

    void SetUp() override { fresh(); }
    // Resets the COM1 variable after the test, because a case that sets it would otherwise carry
    // over into the next test in this process.
    void TearDown() override { unsetenv("MOSSCARD_COM1"); }
    // A door directory of the sample files, node 2's configuration and a call's drop file.
    void fresh() {
        // The COM1 variable is cleared here too, because the problem cases call fresh() between
        // themselves and a COM port case must not leak into the next one.
        unsetenv("MOSSCARD_COM1");
        // The previous scratch directory is dropped before a new one is made, so each case starts
        // from an unbroken copy.
        scratch.reset();
        dir = scratch.emplace().path;
        fs::copy(MOSSCARD_DATA_DIR, dir, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
        fs::create_directory(dir + "/node2");
        scratch->write("MCARD2.CNF", config(dir + "/node2", "STANDARD", "DOOR32.SYS"));
        scratch->write("node2/DOOR32.SYS", kDoor32);
    }
    // Empties report first, so any finding in it comes from this call alone.
    int check(const std::string& commandLine = "MCARD2.CNF") {
        report.clear();
        return checkNode(commandLine, report);
    }
};
}  // namespace

TEST_F(NodeCheck, AWorkingNodeIsReadyAndNothingIsChanged) {
    const auto before = snapshot(dir);
    EXPECT_EQ(check(), 0) << report;
    EXPECT_TRUE(report.ends_with("\nready\n")) << report;
    for (const std::string& reading : std::vector<std::string>{
             "Configuration " + dir + "/MCARD2.CNF:", "line 1  drop files      " + dir + "/node2",
          "line 5  interface       STANDARD", "line 10 drop file       DOOR32.SYS (read as DOOR32.SYS)",
          "line 14 visits          3 a day", "caller                  John Doe", "node                    3",
          "rate                    38400 bps", "The caller's line: descriptor 5, handed over by the BBS",
          "player.dat              " + dir + "/player.dat: will be created", "screen.003", "page.ctl                24 hours"})
        EXPECT_NE(report.find(reading), std::string::npos) << reading << "\n" << report;
    // Comparing the snapshots proves the check only reads: any new, resized or rewritten entry
    // makes the two maps differ.
    EXPECT_EQ(snapshot(dir), before) << "a file of the door's directory was made or changed";
    // LOCAL reads no drop file and plays at the keyboard.
    EXPECT_EQ(check("LOCAL MCARD2.CNF"), 0) << report;
    EXPECT_NE(report.find("The caller's line: none: the game is played at this keyboard"), std::string::npos);
    // The LOCAL run must leave the directory untouched as well.
    EXPECT_EQ(snapshot(dir), before);
}

TEST_F(NodeCheck, EachProblemIsNamedInTheSystemsTerms) {
    const struct {
        const char* what;
        std::function<void(ScratchDir&)> breakIt;
        std::string commandLine;
        // The expected line is looked for after a newline and two spaces of indentation. Only the
        // first $ is replaced.
        std::string problem;  // $ stands for the door's directory
    } cases[] = {
        {"no such configuration", [](ScratchDir&) {}, "MCARD7.CNF", "the configuration $/MCARD7.CNF: No such file or directory"},
        {"a name the door does not use", [](ScratchDir&) {}, "node3.cnf",
         "node3.cnf is not used: configuration names contain MCARD; using MCARD01.CNF"},
        {"an interface the door does not know",
         [](ScratchDir& s) { s.write("MCARD2.CNF", config(s.path + "/node2", "MODEM", "DOOR32.SYS")); }, "MCARD2.CNF",
         "$/MCARD2.CNF: Line 5 of Configuration File is Invalid. Need Interface."},
        {"a drop-file directory that is not there",
         [](ScratchDir& s) { s.write("MCARD2.CNF", config(s.path + "/node9", "STANDARD", "DOOR32.SYS")); }, "MCARD2.CNF",
         "the drop-file directory $/node9: No such file or directory"},
        {"a pipe for a drop file",
         [](ScratchDir& s) {
             fs::remove(s.path + "/node2/DOOR32.SYS");
             // A named pipe takes the drop file's place, and the report must call it not a regular
             // file.
             mkfifo((s.path + "/node2/DOOR32.SYS").c_str(), 0600);
         },
         "MCARD2.CNF", "the drop file $/node2/DOOR32.SYS: not a regular file"},
        {"a COM port without its device",
         [](ScratchDir& s) {
             s.write("MCARD2.CNF", config(s.path + "/node2", "STANDARD", "DOOR.SYS"));
             s.write("node2/DOOR.SYS", doorSys());
             // The last argument, 1, overwrites any earlier value. The path names a file that the
             // case never creates.
             setenv("MOSSCARD_COM1", (s.path + "/no-tty").c_str(), 1);
         },
         "MCARD2.CNF", "the caller's line $/no-tty: No such file or directory"},
        {"a COM port whose device is no terminal",
         [](ScratchDir& s) {
             s.write("MCARD2.CNF", config(s.path + "/node2", "STANDARD", "DOOR.SYS"));
             s.write("node2/DOOR.SYS", doorSys());
             // An empty regular file exists at this path, so the complaint must be about the
             // file's kind, not its absence.
             s.write("not-a-tty", "");
             setenv("MOSSCARD_COM1", (s.path + "/not-a-tty").c_str(), 1);
         },
         "MCARD2.CNF", "the caller's line $/not-a-tty: not a terminal device"},
        {"a drop file with a blank name",
         [](ScratchDir& s) {
             std::string blank = kDoor32;
             // Replaces the 8 characters of "John Doe" with three spaces, which leaves a name that
             // is only blanks.
             blank.replace(blank.find("John Doe"), 8, "   ");
             s.write("node2/DOOR32.SYS", blank);
         },
         "MCARD2.CNF", "the drop file $/node2/DOOR32.SYS gives the caller no name: the door sends him back to the BBS"},
        {"a directory in player.dat's place", [](ScratchDir& s) { fs::create_directory(s.path + "/player.dat"); },
         "MCARD2.CNF", "$/player.dat: not a regular file"},
        {"no screen library", [](ScratchDir& s) { fs::remove(s.path + "/graphic.dat"); }, "MCARD2.CNF",
         "$/graphic.dat: No such file or directory (the door ends at start-up with \"Can't Find GRAPHIC.DAT\")"},
        {"a screen beyond the library's end",
         [](ScratchDir& s) { s.write("graphic.ndx", "MOSSCARD.SCR,1,10\r\nHELP.ME,999999,10\r\n"); }, "MCARD2.CNF",
         "$/graphic.ndx: the entry for \"HELP.ME\" runs past the end of graphic.dat"},
        {"a short paging schedule", [](ScratchDir& s) { s.write("page.ctl", "1\r\n2\r\n3\r\n"); }, "MCARD2.CNF",
         "$/page.ctl has 3 of 24 lines: no paging in the hours it lacks"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fresh();
        c.breakIt(*scratch);
        // Every broken set-up must make the check return 1.
        EXPECT_EQ(check(c.commandLine), 1) << report;
        std::string problem = "\n  " + c.problem;
        if (const size_t d = problem.find('$'); d != std::string::npos) problem.replace(d, 1, dir);
        const size_t at = report.find(problem);
        EXPECT_NE(at, std::string::npos) << problem << "\n" << report;
        // If the "not ready" heading is missing, find returns npos, which is larger than any
        // position, so this check fails as well as when the heading follows the problem.
        EXPECT_LT(report.find("\nnot ready:\n"), at) << "the problems come last";
    }
}

TEST_F(NodeCheck, FindsADoorDirectoryTheBbsUserCannotWrite) {
    // The BBS's user is not root: nobody, or this user with the directory made read-only.
    const bool root = geteuid() == 0;
    // Root ignores the mode bits. Root therefore keeps 0755 and the child runs as nobody, who is
    // not the owner. Any other user gets 0555, which removes its own write permission.
    ASSERT_EQ(chmod(dir.c_str(), root ? 0755 : 0555), 0);
    // The check runs in a child so that dropping privileges never affects the test process itself.
    const pid_t pid = fork();
    if (pid == 0) {
        // The group is set before the user, because once the user ID is no longer root the group
        // can no longer be changed. Exit code 3 marks a failed drop.
        if (root && (setresgid(65534, 65534, 65534) != 0 || setresuid(65534, 65534, 65534) != 0)) _exit(3);
        std::string out;
        const int code = checkNode("MCARD2.CNF", out);
        const bool named = out.find("\n  " + dir + "/player.dat cannot be created: " + dir + ": Permission denied\n") !=
                               std::string::npos &&
                           out.find("\n  " + dir + "/activity.log cannot be created: ") != std::string::npos &&
                           out.find("\n  " + dir + "/error.log cannot be created: ") != std::string::npos;
        // _exit ends the child without running gtest's exit handlers. The parent sees 0 only if
        // the check returned 1 and named all three files.
        _exit(code == 1 && named ? 0 : 1);
    }
    int status = -1;
    waitpid(pid, &status, 0);
    // Write permission is restored before the scratch directory is cleaned up, whatever the child
    // reported.
    chmod(dir.c_str(), 0755);
    // A child that crashed is not WIFEXITED, so it fails the test too.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the unwritable directory was not reported";
}
