"""The sysop's watch on a headless node: a caller (pyte) on a socket handed over as a BBS node does,
and `mosscard --watch` in a real terminal (tmux, 80x26: the page and the watch's own line)."""
import os
import resource
import signal
import subprocess
import sys
import time

from both_screens import BbsDecoder
from e2e_caller import BOARD, alive, check, door_dir, run, start_socket_call

BINARY, DATA = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
SOCKET = "node1.watch"
resource.setrlimit(resource.RLIMIT_CORE, (0, 0))  # the door killed by SIGSEGV leaves no core


class WatchPane:
    """`mosscard --watch ARGS` in a tmux terminal of its own, in the door's directory."""
    count = 0

    def __init__(self, ddir, args="1"):
        WatchPane.count += 1
        self.sock = "mosscard-watch-%d-%d" % (os.getpid(), WatchPane.count)
        # tmux's own terminal entry names its modified function keys, Ctrl-F10 among them.
        cmd = "TERM=tmux-256color LANG=C.UTF-8 %s --watch %s; echo WATCH-EXIT=$?; sleep 60" % (BINARY, args)
        self.tmux("new-session", "-d", "-x", "80", "-y", "26", "-c", ddir, cmd)

    def tmux(self, *args):
        return subprocess.run(["tmux", "-L", self.sock, "-f", "/dev/null"] + list(args),
                              capture_output=True, text=True).stdout

    def rows(self):
        return (self.tmux("capture-pane", "-p").split("\n") + [""] * 26)[:26]

    def text(self):
        return "\n".join(self.rows())

    def wait_for(self, text, seconds=10):
        end = time.monotonic() + seconds
        while time.monotonic() < end:
            if text in self.text():
                return True
            time.sleep(0.1)
        return False

    def keys(self, *keys):
        self.tmux("send-keys", *keys)

    def close(self):
        self.tmux("kill-server")
        tmp = os.environ.get("TMUX_TMPDIR", "/tmp")
        path = os.path.join(tmp, "tmux-%d" % os.getuid(), self.sock)
        if os.path.exists(path):
            os.unlink(path)


def call(ddir, name):
    caller, node, pid = start_socket_call(BINARY, ddir, name=name)
    caller.decoder = BbsDecoder()
    check(caller.to_board(), "the board never showed; the caller saw:\n" + caller.text())
    return caller, node, pid


def nodes(ddir):
    return subprocess.run([BINARY, "--watch"], cwd=ddir, capture_output=True, text=True).stdout


def same_rows(pane, caller):
    """Rows 1-23 of the watch and of the caller, once both have caught up."""
    end = time.monotonic() + 5
    while True:
        caller.pump(0.05)
        watched = [r.rstrip() for r in pane.rows()[:23]]
        remote = [r.rstrip() for r in caller.screen.display[:23]]
        if watched == remote or time.monotonic() > end:
            diff = [i + 1 for i in range(23) if watched[i] != remote[i]]
            check(not diff, "rows %s differ:\nwatch:\n%s\ncaller:\n%s" % (
                diff, "\n".join(watched), "\n".join(remote)))
            return
        time.sleep(0.1)


def gone(path, seconds=5):
    end = time.monotonic() + seconds
    while os.path.exists(path) and time.monotonic() < end:
        time.sleep(0.05)
    return not os.path.exists(path)


def as_another_user(ddir):
    """`mosscard --watch 1` as the user nobody: what it says and its exit code."""
    r = subprocess.run(["setpriv", "--reuid=65534", "--regid=65534", "--clear-groups", BINARY, "--watch", "1"],
                       cwd=ddir, capture_output=True, text=True, stdin=subprocess.DEVNULL, timeout=20)
    return r.returncode, r.stderr


def watched_live_keys_detach_and_strangers():
    ddir = door_dir(DATA)
    caller, node, pid = call(ddir, "WATCHED CALLER")
    pane = None
    try:
        listing = nodes(ddir)
        check("node   1  WATCHED CALLER" in listing, "the running node is not listed: %r" % listing)
        pane = WatchPane(ddir)
        check(pane.wait_for(BOARD), "the watch never showed the board:\n" + pane.text())
        same_rows(pane, caller)
        rows = pane.rows()
        check("WATCHED CALLER" in rows[23], "no status line on the watch: %r" % rows[23:25])
        check("Ctrl-] detaches" in rows[25], "the detach key is not shown: %r" % rows[25])

        caller.type("6")  # the caller moves: the watch follows
        caller.quiet()
        same_rows(pane, caller)

        pane.keys("End")  # a sysop key typed on the watch acts in the door, on the local screen only
        check(pane.wait_for("[F5] = Dos Shell"), "End did not reach the door:\n" + pane.text())
        caller.quiet(300)
        check("Dos Shell" not in caller.text(), "the status keys reached the caller")
        pane.keys("F5")
        check(pane.wait_for("F5 is not offered over a watch"), "F5 not refused:\n" + pane.text())
        caller.quiet(500)
        check("Exited To Dos" not in caller.text(), "F5 over a watch started the shell")

        if os.geteuid() == 0:
            os.chmod(ddir, 0o755)  # the directory is no obstacle: the socket's mode is
            code, said = as_another_user(ddir)
            check(code == 1 and "only the door's own user and root" in said,
                  "another user was not refused: %d %r" % (code, said))
            os.chmod(os.path.join(ddir, SOCKET), 0o666)  # a careless mode: the door checks the peer
            code, said = as_another_user(ddir)
            check(code == 1 and "the door refused the watch" in said,
                  "another user was not refused by the door: %d %r" % (code, said))
            os.chmod(os.path.join(ddir, SOCKET), 0o600)

        pane.keys("C-]")
        check(pane.wait_for("Detached from node 1"), "the watch did not detach:\n" + pane.text())
        check(pane.wait_for("WATCH-EXIT=0"), "the watch's exit code:\n" + pane.text())
        check(alive(pid), "the door ended with the watch")
        before = caller.text()
        caller.type("4")
        caller.quiet()
        check(caller.text() != before and BOARD in caller.text(), "the caller cannot play on after the watch")

        caller.type("q")
        caller.quiet(1500)
        node.wait(timeout=10)
        check(gone(os.path.join(ddir, SOCKET)), "the socket outlived its door")
    finally:
        if pane:
            pane.close()
        caller.sock.close()
        subprocess.run(["rm", "-rf", ddir])


def board_rows(caller):
    return [r.rstrip() for r in caller.screen.display[:23]]


def page_answered_and_chat_through_the_watch():
    ddir = door_dir(DATA)
    with open(os.path.join(ddir, "page.ctl"), "w", newline="") as f:
        f.write("".join("%02d:00 - %02d:59 ON\r\n" % (h, h) for h in range(24)))
    notify = os.path.join(ddir, "notify")
    with open(notify, "w") as f:
        f.write('#!/bin/sh\nprintf "%s|" "$@" > "$(dirname "$0")/told.tmp"; mv "$(dirname "$0")/told.tmp" '
                '"$(dirname "$0")/told"\n')
    os.chmod(notify, 0o755)
    os.environ["MOSSCARD_PAGE_NOTIFY"] = notify
    try:
        caller, node, pid = call(ddir, "PAGING CALLER")
    finally:
        del os.environ["MOSSCARD_PAGE_NOTIFY"]
    pane = None
    try:
        caller.type("t")  # a tag on slot 1, where the cursor is and comes back to
        caller.quiet()
        before = board_rows(caller)
        pane = WatchPane(ddir)
        check(pane.wait_for(BOARD), "the watch never showed the board:\n" + pane.text())

        caller.type("p")
        check(caller.wait_for("Paging Sysop ."), "no page; the caller saw:\n" + caller.text())
        check(pane.wait_for("Sysop, Press [Ctrl F10] To Answer Page"), "no notice on the watch:\n" + pane.text())
        check("Answer Page" not in caller.text(), "the sysop's notice reached the caller")
        told = os.path.join(ddir, "told")
        end = time.monotonic() + 5
        while not os.path.exists(told) and time.monotonic() < end:
            time.sleep(0.05)
        check(os.path.exists(told) and open(told).read() == "1|PAGING CALLER|",
              "the page-notify program was not told: %r" % (open(told).read() if os.path.exists(told) else None))

        pane.keys("C-F10")
        check(caller.wait_for("Hi, This is Sysop"), "Ctrl-F10 on the watch did not open the chat:\n" + caller.text())
        check(pane.wait_for("Hi, This is Sysop"), "the chat is not on the watch:\n" + pane.text())
        pane.keys("-l", "Hello from the watch")
        check(caller.wait_for("Hello from the watch"), "the sysop's text:\n" + caller.text())
        caller.type("\rHi from the caller")
        check(pane.wait_for("Hi from the caller"), "the caller's text on the watch:\n" + pane.text())

        caller.type("\x1b")
        end = time.monotonic() + 10
        while board_rows(caller) != before and time.monotonic() < end:
            caller.pump(0.1)
        check(board_rows(caller) == before, "the board did not come back:\n" + caller.text())
        same_rows(pane, caller)

        pane.keys("C-]")
        check(pane.wait_for("WATCH-EXIT=0"), "the watch did not detach:\n" + pane.text())
        caller.type("6")
        caller.quiet()
        check(board_rows(caller) != before, "the caller cannot play on after the watch")
        caller.type("q")
        caller.quiet(1500)
        node.wait(timeout=10)
    finally:
        if pane:
            pane.close()
        caller.sock.close()
        subprocess.run(["rm", "-rf", ddir])


def the_socket_goes_with_its_door():
    ddir = door_dir(DATA)
    path = os.path.join(ddir, SOCKET)
    try:
        for sig in (signal.SIGTERM, signal.SIGSEGV, signal.SIGKILL):
            caller, node, pid = call(ddir, "CALLER %d" % sig)
            check(os.path.exists(path), "no socket while the door runs")
            os.kill(pid, sig)
            node.wait(timeout=10)
            caller.sock.close()
            if sig != signal.SIGKILL:
                check(gone(path), "the socket outlived a door ended by signal %d" % sig)
        # A killed door leaves its socket; it is told apart from a running node and replaced.
        check(os.path.exists(path), "SIGKILL left nothing to replace")
        check("its door has gone" in nodes(ddir), "a stale socket is listed as running: %r" % nodes(ddir))
        caller, node, pid = call(ddir, "NEXT CALLER")
        check("node   1  NEXT CALLER" in nodes(ddir), "the stale socket was not replaced: %r" % nodes(ddir))
        caller.type("q")
        caller.quiet(1500)
        node.wait(timeout=10)
        caller.sock.close()
        check(gone(path), "the socket outlived its door")
    finally:
        subprocess.run(["rm", "-rf", ddir])


if __name__ == "__main__":
    sys.exit(run([
        ("a watch shows the node live, types sysop keys, detaches; strangers are refused",
         watched_live_keys_detach_and_strangers),
        ("a page shows on the watch; Ctrl-F10 there opens the chat; both type; the caller's Esc ends it",
         page_answered_and_chat_through_the_watch),
        ("the socket goes with its door on every ending, and a stale one is replaced", the_socket_goes_with_its_door),
    ]))
