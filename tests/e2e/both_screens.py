"""The caller's screen and the sysop's local screen show the same rows 1-23.

The door runs in a real terminal (tmux, 80x25) as a BBS node starts it from the sysop's console,
with the caller on a socket handed over by DOOR32.SYS; the caller is pyte, fed the door's code
page 437 bytes decoded the way an ANSI-BBS terminal shows them (bytes below 32 that are not
controls are glyphs: the suits are 3 to 6)."""
import os
import socket
import subprocess
import sys
import time

from e2e_caller import BOARD, BbsDecoder, Caller, check, door_dir, run

TITLE = "A Solitaire Of Fifteens"
HELP = "How To Play"


def node(door, ddir, port):
    """Runs inside the tmux pane: waits for one caller, writes the drop files, becomes the door."""
    listener = socket.socket()
    listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    listener.bind(("127.0.0.1", port))
    listener.listen(1)
    conn, _ = listener.accept()
    listener.close()
    fd = conn.detach()
    os.set_inheritable(fd, True)
    cfg = [ddir, "BOTH SCREENS BBS", "0", "0", "STANDARD", "0", "0", "0", "Sysop", "DOOR32.SYS",
           "0", "0", "60", "99"]
    with open(os.path.join(ddir, "MCARD02.CNF"), "w", newline="") as f:
        f.write("".join(line + "\r\n" for line in cfg))
    drop = ["2", str(fd), "38400", "BOTH SCREENS BBS", "1", "Screen Caller", "SCREENS", "100", "60", "1",
            "1"]
    with open(os.path.join(ddir, "DOOR32.SYS"), "w", newline="") as f:
        f.write("".join(line + "\r\n" for line in drop))
    os.chdir(ddir)
    os.execv(door, [door, "MCARD02.CNF"])


class Pane:
    """The sysop's terminal: tmux, 80x25, running one node. `term` names the terminal to the door
    (tmux's own entry knows its modified function keys, such as Ctrl-F10)."""

    def __init__(self, door, data, term=None):
        self.sock = "mosscard-both-%d" % os.getpid()
        self.ddir = door_dir(data)
        probe = socket.socket()
        probe.bind(("127.0.0.1", 0))
        self.port = probe.getsockname()[1]
        probe.close()
        cmd = "%sLANG=C.UTF-8 /usr/bin/python3 %s node %s %s %d; echo EXIT=$?; sleep 5" % (
            "TERM=%s " % term if term else "", os.path.abspath(__file__), door, self.ddir, self.port)
        self.tmux("new-session", "-d", "-x", "80", "-y", "25", cmd)

    def tmux(self, *args):
        return subprocess.run(["tmux", "-L", self.sock, "-f", "/dev/null"] + list(args),
                              capture_output=True, text=True).stdout

    def rows(self):
        return self.tmux("capture-pane", "-p").split("\n")[:25]

    def close(self):
        path = self.tmux("display-message", "-p", "#{socket_path}").strip()
        self.tmux("kill-server")
        if path:
            subprocess.run(["rm", "-f", path])  # the server leaves its socket file behind
        subprocess.run(["rm", "-rf", self.ddir])


def connect(port):
    end = time.monotonic() + 10
    while True:
        try:
            return socket.create_connection(("127.0.0.1", port))
        except OSError:
            if time.monotonic() > end:
                raise
            time.sleep(0.05)


def same_rows(pane, caller):
    """Rows 1-23 of both screens, once the local screen has caught up (it draws before waiting)."""
    end = time.monotonic() + 5
    while True:
        local = [r.rstrip() for r in pane.rows()[:23]]
        remote = [r.rstrip() for r in caller.screen.display[:23]]
        if local == remote or time.monotonic() > end:
            return local, remote
        time.sleep(0.1)


def both_screens_agree():
    pane = Pane(BINARY, DATA)
    try:
        sock = connect(pane.port)
        caller = Caller(sock.fileno(), telnet=True)
        caller.decoder = BbsDecoder()
        check(caller.to_board(), "the board never showed; the caller saw:\n" + caller.text())
        for key in ("6", "2", "t"):  # a move down and across, and a tag
            caller.type(key)
            caller.quiet()
            local, remote = same_rows(pane, caller)
            diff = [i + 1 for i in range(23) if local[i] != remote[i]]
            check(not diff, "rows %s differ after %r:\nlocal:\n%s\ncaller:\n%s" % (
                diff, key, "\n".join(local), "\n".join(remote)))
        check(any("\u2665" in r or "\u2666" in r or "\u2663" in r or "\u2660" in r for r in local),
              "no suit glyph on the board")
        status = pane.rows()[23:25]
        check("Screen Caller" in status[0], "the sysop's status line is missing: %r" % status)
        check(not any("Screen Caller" in r for r in caller.screen.display[23:25]),
              "the status lines reached the caller")
        caller.type("q")
        caller.quiet(500)
        sock.close()
    finally:
        pane.close()


def agree(pane, caller, what):
    local, remote = same_rows(pane, caller)
    diff = [i + 1 for i in range(23) if local[i] != remote[i]]
    check(not diff, "rows %s differ on the %s:\nlocal:\n%s\ncaller:\n%s" % (
        diff, what, "\n".join(local), "\n".join(remote)))
    return local


def title_and_help_agree():
    pane = Pane(BINARY, DATA)
    try:
        sock = connect(pane.port)
        caller = Caller(sock.fileno(), telnet=True)
        caller.decoder = BbsDecoder()
        check(caller.to_board(until=TITLE), "the title never showed; the caller saw:\n" + caller.text())
        caller.wait_for("Any Key")
        rows = agree(pane, caller, "title screen")
        check(any("\u2588\u2588   \u2588\u2588" in r for r in rows), "no title picture:\n" + "\n".join(rows))
        check("MOSSCARD v1.0" in rows[9], "the credits box is not readable: %r" % rows[9])
        caller.type(" ")
        check(caller.wait_for(BOARD), "no board after the title")
        caller.type("h")
        check(caller.wait_for(HELP) and caller.wait_for("Any Key"), "no help screen:\n" + caller.text())
        rows = agree(pane, caller, "help screen")
        check(any("jack, queen and king" in r for r in rows), "the help screen is not whole")
        caller.type(" ")
        check(caller.wait_for(BOARD), "no board after the help")
        caller.quiet()
        agree(pane, caller, "board after the help")
        caller.type("q")
        caller.quiet(500)
        sock.close()
    finally:
        pane.close()


if __name__ == "__main__":
    if sys.argv[1] == "node":
        node(sys.argv[2], sys.argv[3], int(sys.argv[4]))
    BINARY, DATA = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    sys.exit(run([("the caller's screen and the local screen show the same rows 1-23", both_screens_agree),
                  ("both show the same title and help screens", title_and_help_agree)]))
