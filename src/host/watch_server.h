// A node's window for the sysop: a Unix socket in the door's directory on which `mosscard --watch`
// attaches from any terminal, sees the local page live and types local keys.
//
// Only the door's own user and root get a byte: the socket is made mode 0600 and each peer's
// credentials are checked before the hello. Up to kMaxWatchers watch at once; one more is told
// the node is busy. Each watcher gets a snapshot, then only what changed, whenever the door shows
// its page; a watcher that stops reading is not waited for: it gets a fresh snapshot once it reads
// again. Nothing is read or written, and nothing wakes the door, while nobody watches.
#pragma once
#include <sys/types.h>

#include <string>
#include <string_view>
#include <vector>

#include "host/sysop_console.h"
#include "host/text_screen.h"

namespace host {

struct WatchServer {
    static constexpr size_t kMaxWatchers = 4;

    // A peer that has not asked to attach by then is dropped: one that connects and says
    // nothing must not hold a slot (four of them would keep the sysop out).
    static constexpr int kAttachWithinMs = 5000;

    struct Watcher {
        int fd = -1;
        bool attached = false;
        bool behind = false;  // a change did not fit its queue: a snapshot is due when it drains
        int64_t since = 0;    // when it connected (monotonic ms)
    };

    int listenFd = -1;
    int epollFd = -1;
    int timerFd = -1;         // rings when the earliest unattached peer's time is up
    int attachWithinMs = kAttachWithinMs;
    int dirFd = -1;           // the door's directory, for removing the socket from anywhere
    std::string name;
    dev_t dev = 0;            // the socket file this door made, so no other door's is removed
    ino_t ino = 0;
    std::string hello;
    std::vector<Watcher> watchers;
    TextScreen sent;          // the page as the attached watchers have it

    WatchServer() = default;
    WatchServer(const WatchServer&) = delete;
    WatchServer& operator=(const WatchServer&) = delete;
    ~WatchServer() { close(); }

    // Listens on `socketName` in the current directory for node `node`, whose caller is
    // `callerName`. A socket left by a door that has gone is replaced. 0, EADDRINUSE when a
    // running door answers on it, EEXIST when something that is not a socket has the name, or
    // the errno of what kept it from being made.
    int open(std::string_view socketName, int node, std::string_view callerName);
    // Readable when a watcher connects, types or can take a snapshot again; -1 when not open.
    int pollFd() const { return epollFd; }
    // Takes whatever pollFd() announced: new watchers, keys (into `keys`, while it has room),
    // ended watches. With `keys` full nothing is read, so a wait must not poll pollFd() then.
    void serve(const TextScreen& screen, KeyQueue& keys);
    // Sends the attached watchers what changed since they were last sent the page.
    void present(const TextScreen& screen);
    bool watched() const;
    // Ends every watch and removes the socket. Safe to call twice.
    void close();

private:
    void accept();
    void read(size_t index, const TextScreen& screen, KeyQueue& keys);
    void attach(Watcher& w, const TextScreen& screen);
    void catchUp(const TextScreen& screen);
    bool send(Watcher& w, const std::string& message);
    void setBehind(Watcher& w, bool behind);
    void drop(size_t index);
    void dropMarked();
    // Drops the peers whose time to attach is up and sets the timer for the next one.
    void dropSilent();
};

}  // namespace host
