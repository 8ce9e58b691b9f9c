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

from e2e_caller import BOARD, START_UP, TITLE, BbsDecoder, Caller, check, door_dir, end_group, on_cleanup, run

HELP = "How To Play"

def node(door, ddir):
    """Runs inside the tmux pane: listens, says where (and its pid, which becomes the door's),
    waits for one caller, writes the drop files, becomes the door."""
    listener = socket.socket()
    listener.bind(("127.0.0.1", 0))
    listener.listen(1)
    with open(os.path.join(ddir, "node.port"), "w") as f:
        f.write("%d %d" % (listener.getsockname()[1], os.getpid()))
    subprocess.run(["tmux", "wait-for", "-S", "listening"], check=True)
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
    """The sysop's terminal: a tmux server of its own, 80x25, whose one pane runs the node and then
    the door, and stays on show with the door's exit status when it ends. `term` names the terminal
    to the door (tmux's own entry knows its modified function keys, such as Ctrl-F10). A shell
    between tmux and the node reports the door's status: the checking build's leak check stops the
    door at exit, and tmux, seeing its own child stop and go on, at times never reaps it; the
    status goes to a file, as the pane's last rows are not always drawn when it dies."""

    def __init__(self, door, data, term=None):
        self.sock = "mosscard-both-%d" % os.getpid()
        self.ddir = door_dir(data)
        on_cleanup(self.close)
        cmd = "%sLANG=C.UTF-8 /usr/bin/python3 %s node %s %s; echo $? > %s" % (
            "TERM=%s " % term if term else "", os.path.abspath(__file__), door, self.ddir,
            os.path.join(self.ddir, "door.exit"))
        self.tmux("new-session", "-d", "-x", "80", "-y", "25", cmd, ";", "set-option", "-w", "remain-on-exit", "on")
        self.tmux("wait-for", "listening")
        with open(os.path.join(self.ddir, "node.port")) as f:
            self.port, pid = map(int, f.read().split())
        on_cleanup(end_group, pid)

    def tmux(self, *args):
        return subprocess.run(["tmux", "-L", self.sock, "-f", "/dev/null"] + list(args),
                              capture_output=True, text=True, timeout=20).stdout

    def rows(self):
        return self.tmux("capture-pane", "-p").split("\n")[:25]

    def wait_for(self, text, seconds=20):
        """Waits until the local screen shows `text`."""
        end = time.monotonic() + seconds
        while not any(text in r for r in self.rows()):
            check(time.monotonic() < end, "%r did not come; the local screen shows:\n%s" % (text, "\n".join(self.rows())))
            time.sleep(0.05)

    def exit_status(self, seconds=20):
        """Waits for the door to end; its exit status."""
        end = time.monotonic() + seconds
        while True:
            try:
                with open(os.path.join(self.ddir, "door.exit")) as f:
                    status = int(f.read())
                return -(status - 128) if status > 128 else status  # the shell's 128+N: signal N
            except (OSError, ValueError):  # not yet, or half written
                pass
            check(time.monotonic() < end, "the door did not end; the local screen shows:\n" + "\n".join(self.rows()))
            time.sleep(0.05)

    def close(self):
        path = self.tmux("display-message", "-p", "#{socket_path}").strip()
        self.tmux("kill-server")
        if path:
            os.unlink(path)  # the server leaves its socket file behind


def same_rows(pane, caller):
    """Rows 1-23 of both screens, once the local screen has caught up (it draws before waiting)."""
    end = time.monotonic() + 5
    while True:
        local = [r.rstrip() for r in pane.rows()[:23]]
        remote = [r.rstrip() for r in caller.screen.display[:23]]
        if local == remote or time.monotonic() > end:
            return local, remote
        time.sleep(0.05)


def agree(pane, caller, what):
    local, remote = same_rows(pane, caller)
    diff = [i + 1 for i in range(23) if local[i] != remote[i]]
    check(not diff, "rows %s differ on the %s:\nlocal:\n%s\ncaller:\n%s" % (
        diff, what, "\n".join(local), "\n".join(remote)))
    return local


def call(pane):
    caller = Caller(socket.create_connection(("127.0.0.1", pane.port)).detach(), telnet=True)
    caller.decoder = BbsDecoder()
    return caller


def both_screens_agree():
    pane = Pane(BINARY, DATA)
    caller = call(pane)
    caller.to_board()
    for key in ("6", "2", "t"):  # a move down and across, and a tag
        caller.key_changes_screen(key, "the board's answer to %r" % key)
        local = agree(pane, caller, "board after %r" % key)
    check(any("\u2665" in r or "\u2666" in r or "\u2663" in r or "\u2660" in r for r in local),
          "no suit glyph on the board")
    status = pane.rows()[23:25]
    check("Screen Caller" in status[0], "the sysop's status line is missing: %r" % status)
    check(not any("Screen Caller" in r for r in caller.screen.display[23:25]),
          "the status lines reached the caller")
    caller.type("q")
    caller.wait_hang_up()


def title_and_help_agree():
    pane = Pane(BINARY, DATA)
    caller = call(pane)
    caller.answer(START_UP[:-1])
    caller.wait_for(TITLE, "Any Key")
    rows = agree(pane, caller, "title screen")
    check(any("\u2588\u2588   \u2588\u2588" in r for r in rows), "no title picture:\n" + "\n".join(rows))
    check("MOSSCARD v1.0" in rows[9], "the credits box is not readable: %r" % rows[9])
    caller.type(" ")
    caller.wait_for(BOARD)
    caller.type("h")
    caller.wait_for(HELP, "Any Key")
    rows = agree(pane, caller, "help screen")
    check(any("jack, queen and king" in r for r in rows), "the help screen is not whole")
    caller.type(" ")
    caller.wait_for(BOARD)
    agree(pane, caller, "board after the help")
    caller.type("q")
    caller.wait_hang_up()


if __name__ == "__main__":
    if sys.argv[1] == "node":
        node(sys.argv[2], sys.argv[3])
    BINARY, DATA = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    sys.exit(run([("the caller's screen and the local screen show the same rows 1-23", both_screens_agree),
                  ("both show the same title and help screens", title_and_help_agree)]))
