// Not a bench: the trace tools/keypath-order.sh lays the door's code out by. Runs the door under
// valgrind's lackey, which logs the address of every block of code it runs, takes a socket
// caller to the board, then types the keys a player types most (moves every way, a tag and its
// undoing), each after a pause. It prints where in the log the keys begin and end, so that the
// start-up's code can be told apart from the key path's.
//   keypath_trace BINARY DATA LOG
#include <sys/stat.h>

#include "socket_door.h"

namespace {
long long logSize(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 ? static_cast<long long>(st.st_size) : -1;
}
}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: keypath_trace BINARY DATA LOG\n");
        return 2;
    }
    const std::string log = bench::arg(argc, argv, 3, "");
    linebench::SocketDoor door;
    if (!door.start(bench::arg(argc, argv, 1, ""), bench::arg(argc, argv, 2, ""),
                    {"valgrind", "--tool=lackey", "--trace-superblocks=yes", "--log-file=" + log}) ||
        !door.toBoard(600)) {
        std::fprintf(stderr, "the door never drew the board under valgrind\n");
        door.finish();
        return 1;
    }
    // Everything the board's drawing logged is out before the first key (the door then waits in
    // poll, and valgrind writes its log as it goes).
    door.quiet(2000);
    const long long start = logSize(log);
    for (const char* k = "64826T4T826"; *k != '\0'; ++k) {
        door.type(std::string(1, *k));
        door.quiet(1000);
    }
    const long long end = logSize(log);
    door.finish();
    if (start < 0 || end <= start) {
        std::fprintf(stderr, "valgrind's log %s did not grow while the keys were typed\n", log.c_str());
        return 1;
    }
    std::printf("%lld %lld\n", start, end);
    return 0;
}
