// The training run of the profiled build: a socket caller plays the way a person does (moves in
// every direction, tags, discards, a redraw, the help and the scoreboard, a key every few ms so
// that the door sleeps between them) and hangs up, so the door ends cleanly and leaves its
// profile. Not a bench: it prints nothing unless the door never reaches the board.
#include "socket_door.h"

int main(int argc, char** argv) {
    linebench::SocketDoor door;
    if (!linebench::startAtBoard(door, argc, argv)) return 1;
    door.quiet(200);
    // Each round: a walk over the board, a tag and a discard, then a screen of another kind.
    const char* walk = "666644442288886T6T4TD";
    const char* screens[] = {"R", "H", "S"};
    for (int round = 0; round < 12; ++round) {
        for (const char* k = walk; *k != '\0'; ++k) {
            usleep(2000);
            door.type(std::string(1, *k));
            door.quiet(5);
        }
        door.type(screens[round % 3]);
        door.quiet(100);
        // Whatever the screen asks for (a key to go on, a page), the board comes back.
        for (int i = 0; i < 3; ++i) {
            door.type("\r");
            door.quiet(50);
        }
    }
    door.finish();
    return 0;
}
