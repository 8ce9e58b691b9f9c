// The training run of the profiled build, so that everything the benches measure is laid out by
// its real weight: a socket caller plays the way a person does (moves in every direction, tags,
// discards, finished games, a redraw, the help and the whole scoreboard, a key every few ms so
// that the door sleeps between them, then many keys at full speed) beside a player file of many
// players, and hangs up, so the door ends cleanly and leaves its profile; then returning players are looked up and recorded,
// and the sysop's program runs its commands on that file. Not a bench: it prints nothing unless
// something fails.
#include "admin_bench.h"
#include "socket_door.h"

namespace {
constexpr long kPlayers = 20000;

bool playAGame(const std::string& door, const std::string& players) {
    linebench::SocketDoor caller;
    if (!caller.start(door, players) || !caller.toBoard()) {
        std::fprintf(stderr, "the door never drew the board for the training caller\n");
        caller.finish();
        return false;
    }
    caller.quiet(200);
    // Each round: a walk over the board, a tag and a discard, then another screen or a game's end.
    const char* walk = "666644442288886T6T4TD";
    const char* others[] = {"R", "H", "S", "N"};
    for (int round = 0; round < 12; ++round) {
        for (const char* k = walk; *k != '\0'; ++k) {
            usleep(2000);
            caller.type(std::string(1, *k));
            caller.quiet(5);
        }
        caller.type(others[round % 4]);
        caller.quiet(100);
        // Whatever the screen asks for (more, a key to go on, another game), the board comes back.
        for (const char* k : {"C", "\r", "Y", "\r"}) {
            caller.type(k);
            caller.quiet(50);
        }
    }
    // Then keys as fast as the answers come, so that what a key runs weighs in the profile as it
    // does in a call: above the scans over many players that follow.
    for (int i = 0; i < 20000; ++i) {
        const size_t had = caller.output.size();
        caller.type(i % 2 == 0 ? "6" : "4");
        while (caller.output.size() == had && caller.pump(1000)) {
        }
    }
    caller.finish();
    return true;
}

// A returning player found at the end of the file, among names of the same length, the way the
// look-up benches find one: in this process, whose counts join the door's.
bool findReturningPlayers() {
    bench::EagerLine line;
    for (int i = 0; i < 5; ++i) {
        bench::freshDoor(&line, bench::playerName(kPlayers - i));
        if (!LookUpPlayer()) {
            std::fprintf(stderr, "the training could not find its player\n");
            return false;
        }
        RecordGame(1);
    }
    return true;
}
}  // namespace

int main(int argc, char** argv) {
    const std::string door = bench::arg(argc, argv, 1, "build/mosscard");
    const std::string data = bench::arg(argc, argv, 2, "data");
    const std::string admin = bench::adminPath(argc, argv);  // before the paths' directory is left
    // The sample door's files beside a player file of many players.
    const std::string players = bench::playerDirectory(kPlayers);
    std::system(("cp -rn '" + data + "'/. '" + players + "'").c_str());
    bool ok = false;
    try {
        ok = playAGame(door, players) && findReturningPlayers();
        const std::vector<std::vector<std::string>> commands = {
            {"list"}, {"check"}, {"bulletin", "--top", "10", "-o", "bulletin.ans"}};
        for (const std::vector<std::string>& command : commands)
            ok = ok && bench::adminMedianMs(admin, players, command, 3).wallMs >= 0;
    } catch (...) {
        std::fprintf(stderr, "the training run failed in the door's code\n");
        ok = false;
    }
    bench::removeDirectory(players);  // whatever happened: nothing is left in /tmp
    return ok ? 0 : 1;
}
