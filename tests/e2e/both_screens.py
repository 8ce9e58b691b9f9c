"""The caller's screen and the sysop's local screen show the same rows 1-23.

The door runs in a real terminal (tmux, 80x25) as a BBS node starts it from the sysop's console,
with the caller on a socket handed over by DOOR32.SYS; the caller is pyte, fed the door's code
page 437 bytes decoded the way an ANSI-BBS terminal shows them (bytes below 32 that are not
controls are glyphs: the suits are 3 to 6)."""
import os
import socket
import subprocess
import sys

from e2e_caller import (BOARD, START_UP, TITLE, BbsDecoder, Caller, check, door32_sys, door_dir, end_group,
                        node_config, on_cleanup, run)
from tmux_pane import TmuxPane, agree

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
    node_config(ddir, "BOTH SCREENS BBS", "DOOR32.SYS")
    door32_sys(ddir, fd, "BOTH SCREENS BBS", "Screen Caller", alias="SCREENS", level=100)
    os.chdir(ddir)
    os.execv(door, [door, "MCARD02.CNF"])


class Pane(TmuxPane):
    """The sysop's terminal, 80x25, whose one pane runs the node and then the door. `term` names
    the terminal to the door (tmux's own entry knows its modified function keys, such as
    Ctrl-F10)."""
    program = "the door"
    screen = "the local screen"

    def __init__(self, door, data, term=None):
        self.ddir = door_dir(data)
        cmd = "%sLANG=C.UTF-8 /usr/bin/python3 %s node %s %s" % (
            "TERM=%s " % term if term else "", os.path.abspath(__file__), door, self.ddir)
        super().__init__(cmd, os.path.join(self.ddir, "door.exit"), height=25)
        self.tmux("wait-for", "listening")
        with open(os.path.join(self.ddir, "node.port")) as f:
            self.port, pid = map(int, f.read().split())
        on_cleanup(end_group, pid)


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
