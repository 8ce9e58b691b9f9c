#include "host/watch_client.h"

#include <dirent.h>
#include <poll.h>
#include <pwd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "host/cp437.h"
#include "host/curses_console.h"
#include "host/machine.h"
#include "host/watch_protocol.h"

namespace host {

namespace {

constexpr int kHelloWaitMs = 3000;
constexpr const char* kOnlyOwner = "only the door's own user and root may watch a node";

std::string utf8(std::string_view cp437) {
    std::string out;
    appendCp437AsUtf8(out, cp437);
    return out;
}

bool isNumber(std::string_view s) {
    if (!s.empty() && s[0] == '-') s.remove_prefix(1);
    return !s.empty() && s.size() <= 5 && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// One message, waiting up to `ms` for it; false when none came, with `ended` when the door has
// closed the watch (or sent more than any message holds).
bool receive(int fd, std::string& out, int ms, bool& ended) {
    ended = false;
    pollfd p{fd, POLLIN, 0};
    if (ms > 0 && poll(&p, 1, ms) <= 0) return false;
    out.resize(kWatchMaxMessage + 1);
    ssize_t n;
    do n = recv(fd, out.data(), out.size(), MSG_DONTWAIT); while (n < 0 && errno == EINTR);
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return false;
    ended = n <= 0 || static_cast<size_t>(n) > kWatchMaxMessage;
    out.resize(n > 0 ? static_cast<size_t>(n) : 0);
    return !ended;
}

bool sendRequest(int fd, const std::string& request) {
    ssize_t n;
    do n = ::send(fd, request.data(), request.size(), MSG_NOSIGNAL); while (n < 0 && errno == EINTR);
    return n == static_cast<ssize_t>(request.size());
}

// A node's socket, connected, with the door's hello read. -1 with `error` set when not.
int connectNode(const std::string& path, WatchHello& hello, std::string& error) {
    sockaddr_un a{};
    a.sun_family = AF_UNIX;
    if (path.empty() || path.size() >= sizeof a.sun_path) {
        error = "the socket's path is too long; run --watch in the door's directory";
        return -1;
    }
    std::memcpy(a.sun_path, path.data(), path.size());
    const int fd = socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        error = std::strerror(errno);
        return -1;
    }
    if (connect(fd, reinterpret_cast<const sockaddr*>(&a), sizeof a) != 0) {
        const int e = errno;
        ::close(fd);
        if (e == ENOENT) error = "no node is running there (" + path + " does not exist)";
        else if (e == ECONNREFUSED) error = "its door has gone (" + path + " is left over)";
        else if (e == EACCES || e == EPERM) error = std::string("not allowed: ") + kOnlyOwner;
        else error = std::strerror(e);
        return -1;
    }
    // The other end must be a door of this user (or root's): no one else's screen is believed,
    // and root's keys go only to the door it expects.
    if (const std::string problem = watchOwnerProblem(fd, path); !problem.empty()) {
        ::close(fd);
        error = problem;
        return -1;
    }
    std::string m;
    bool ended = false;
    if (!receive(fd, m, kHelloWaitMs, ended)) {
        ::close(fd);
        error = ended ? std::string("the door refused the watch: ") + kOnlyOwner : "the door did not answer";
        return -1;
    }
    if (!m.empty() && m[0] == 'X') {
        ::close(fd);
        error = m.substr(1);
        return -1;
    }
    if (!readWatchHello(m, hello)) {
        ::close(fd);
        error = path + " is not a node's watch socket";
        return -1;
    }
    return fd;
}

// The watch proper: the page as the door shows it, the sysop's keys to the door.
std::string watchLoop(int fd, SysopConsole& console) {
    TextScreen page;
    std::string m;
    for (;;) {
        if (endRequested()) return "the watch was ended by a signal";
        bool ended = false;
        while (receive(fd, m, 0, ended)) {
            if (m[0] == 'X') return m.substr(1);
            if (!applyWatchScreen(page, m)) return "the door sent something this watch does not understand";
        }
        if (ended) return "the door has ended";
        console.pump();
        while (!console.keys.empty()) {
            const uint16_t word = console.keys.words.front();
            console.keys.words.pop_front();
            if (word == kWatchDetachKey) return "";
            if (word == kWatchShellKey) {
                console.footnote("F5 is not offered over a watch: the shell would run where the door runs.");
                ++page.bells;  // and a beep, for a terminal without a row for the note
                ++page.version;
            } else if (!sendRequest(fd, watchKeyRequest(word))) {
                return "the door has ended";
            }
        }
        console.present(page);
        if (console.pollFd() < 0) return "the terminal has gone";
        pollfd p[3] = {{fd, POLLIN, 0}, {console.pollFd(), POLLIN, 0}, {signalFd(), POLLIN, 0}};
        poll(p, signalFd() >= 0 ? 3 : 2, -1);
        drainSignalFd();
    }
}

std::string userName(uid_t uid) {
    const passwd* pw = getpwuid(uid);
    return pw ? std::string(pw->pw_name) + " (" + std::to_string(uid) + ")" : "uid " + std::to_string(uid);
}

}  // namespace

std::string watchOwnerProblem(int fd, const std::string& path) {
    if (geteuid() != 0) return peerIsOwnUserOrRoot(fd) ? "" : path + " belongs to another user";
    // Root may be anyone's: it trusts only a door of its own or of the door directory's owner, the
    // user the BBS runs the door as. Another user's socket could be anything that user made.
    ucred peer{};
    socklen_t len = sizeof peer;
    struct stat sock{}, dir{};
    const size_t slash = path.rfind('/');
    const std::string dirPath = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &len) != 0 || len != sizeof peer ||
        lstat(path.c_str(), &sock) != 0 || stat(dirPath.c_str(), &dir) != 0)
        return path + ": its owner cannot be told";
    for (const uid_t uid : {peer.uid, sock.st_uid})
        if (uid != 0 && uid != dir.st_uid)
            return path + " belongs to " + userName(uid) + ", not to root or to " + userName(dir.st_uid) +
                   ", who owns " + dirPath + "; not watched";
    return "";
}

std::string watchTargetPath(std::string_view target) {
    return isNumber(target) ? watchSocketName(std::stoi(std::string(target))) : std::string(target);
}

int attachWatch(std::string_view target) {
    const std::string path = watchTargetPath(target);
    WatchHello hello;
    std::string error;
    const int fd = connectNode(path, hello, error);
    if (fd < 0) {
        std::fprintf(stderr, "mosscard: cannot watch %s: %s\n", std::string(target).c_str(), error.c_str());
        return 1;
    }
    if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) {
        ::close(fd);
        std::fprintf(stderr, "mosscard: --watch needs a terminal\n");
        return 1;
    }
    const std::string who = "node " + std::to_string(hello.node) + " (" + utf8(hello.callerName) + ")";
    const std::string hint = "Watching " + who + ". Ctrl-] detaches; the door goes on.";
    std::fprintf(stderr, "%s\n", hint.c_str());
    std::unique_ptr<SysopConsole> console = openCursesConsole();
    if (!console) {
        ::close(fd);
        std::fprintf(stderr, "mosscard: this terminal cannot show the node's screen\n");
        return 1;
    }
    installSignalHandlers();
    console->footnote(hint);
    std::string reason = sendRequest(fd, watchAttachRequest()) ? watchLoop(fd, *console) : "the door has ended";
    ::close(fd);
    console->shutdown();
    if (reason.empty()) {
        std::fprintf(stderr, "Detached from %s; the door goes on.\n", who.c_str());
        return 0;
    }
    std::fprintf(stderr, "mosscard: watch of %s over: %s\n", who.c_str(), reason.c_str());
    return reason == "the door has ended" ? 0 : 1;
}

int listWatchNodes() {
    struct Entry {
        int node;
        std::string text;
    };
    std::vector<Entry> found;
    DIR* dir = opendir(".");
    if (dir == nullptr) {
        std::fprintf(stderr, "mosscard: cannot read this directory: %s\n", std::strerror(errno));
        return 1;
    }
    while (const dirent* e = readdir(dir)) {
        // node<N>.watch, and a socket
        const std::string name = e->d_name;
        if (!name.starts_with("node") || !name.ends_with(".watch")) continue;
        const std::string number = name.substr(4, name.size() - 10);
        struct stat st{};
        if (!isNumber(number) || lstat(name.c_str(), &st) != 0 || !S_ISSOCK(st.st_mode)) continue;
        WatchHello hello;
        std::string error;
        const int fd = connectNode(name, hello, error);
        const int node = std::stoi(number);
        if (fd >= 0) {
            ::close(fd);
            found.push_back({node, utf8(hello.callerName)});
        } else {
            found.push_back({node, "(" + error + ")"});
        }
    }
    closedir(dir);
    if (found.empty()) {
        std::printf("No node is running in this directory.\n");
        return 1;
    }
    std::sort(found.begin(), found.end(), [](const Entry& a, const Entry& b) { return a.node < b.node; });
    for (const Entry& e : found) std::printf("node %3d  %s\n", e.node, e.text.c_str());
    return 0;
}

}  // namespace host
