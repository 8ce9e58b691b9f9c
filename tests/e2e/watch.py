"""The sysop's watch on a headless node: a caller (pyte) on a socket handed over as a BBS node does,
and `mosscard --watch` in a real terminal (tmux, 80x26: the page and the watch's own line)."""
import os
import resource
import signal
import subprocess
import sys
import time

from e2e_caller import BOARD, BbsDecoder, alive, check, door_dir, run, start_socket_call
from tmux_pane import TmuxPane, agree, board_rows

BINARY, DATA = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
SOCKET = "node1.watch"
resource.setrlimit(resource.RLIMIT_CORE, (0, 0))  # the door killed by SIGSEGV leaves no core


class WatchPane(TmuxPane):
    """`mosscard --watch ARGS` in the door's directory, 80x26: the page and the watch's own line.
    tmux's own terminal entry names its modified function keys, Ctrl-F10 among them. What the
    watch says on standard error goes to a file, as the pane's last rows are not always drawn
    when it ends."""
    program = "the watch"
    screen = "the watch"
    count = 0

    def __init__(self, ddir, args="1"):
        WatchPane.count += 1
        self.said_file = os.path.join(ddir, "watch-%d.said" % WatchPane.count)
        cmd = "TERM=tmux-256color LANG=C.UTF-8 %s --watch %s 2> %s" % (BINARY, args, self.said_file)
        super().__init__(cmd, os.path.join(ddir, "watch-%d.exit" % WatchPane.count), height=26, cwd=ddir)

    def said(self):
        """What the watch wrote on standard error."""
        with open(self.said_file) as f:
            return f.read()


def call(ddir, name):
    caller, node, pid = start_socket_call(BINARY, ddir, name=name)
    caller.decoder = BbsDecoder()
    caller.to_board()
    return caller, node, pid


def nodes(ddir):
    return subprocess.run([BINARY, "--watch"], cwd=ddir, capture_output=True, text=True, timeout=20).stdout


def wait_file(path, gone=False, seconds=5):
    end = time.monotonic() + seconds
    while os.path.exists(path) == gone and time.monotonic() < end:
        time.sleep(0.05)
    return os.path.exists(path) != gone


NOBODY = ["setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"]


def as_another_user(ddir):
    """`mosscard --watch 1` as the user nobody: its exit code and what it says."""
    r = subprocess.run(NOBODY + [BINARY, "--watch", "1"],
                       cwd=ddir, capture_output=True, text=True, stdin=subprocess.DEVNULL, timeout=20)
    return r.returncode, r.stderr


def another_user_can_run_the_program():
    return os.geteuid() == 0 and subprocess.run(NOBODY + ["test", "-x", BINARY]).returncode == 0


def hang_up(caller, node):
    caller.type("q")
    caller.wait_hang_up()
    node.wait(timeout=10)


def watched_live_keys_detach_and_strangers():
    ddir = door_dir(DATA)
    caller, node, pid = call(ddir, "WATCHED CALLER")
    listing = nodes(ddir)
    check("node   1  WATCHED CALLER" in listing, "the running node is not listed: %r" % listing)
    pane = WatchPane(ddir)
    pane.wait_for(BOARD)
    agree(pane, caller)
    rows = pane.rows()
    check("WATCHED CALLER" in rows[23], "no status line on the watch: %r" % rows[23:25])
    check("Ctrl-] detaches" in rows[25], "the detach key is not shown: %r" % rows[25])

    caller.key_changes_screen("6", "the board's answer to 6")  # the caller moves: the watch follows
    agree(pane, caller)

    pane.keys("End")  # a sysop key typed on the watch acts in the door, on the local screen only
    pane.wait_for("[F5] = Dos Shell")
    pane.keys("F5")
    pane.wait_for("F5 is not offered over a watch")
    before = caller.text()
    caller.key_changes_screen("4", "the board's answer to 4")  # the door is at its board, no shell
    check("Dos Shell" not in caller.text() and "Exited To Dos" not in caller.text(),
          "a sysop key reached the caller, or F5 started the shell:\n" + before)

    if not another_user_can_run_the_program():
        print("note: another user's watch not tried (needs root, and the program where nobody can run it)")
    else:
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
    check(pane.exit_status() == 0, "the watch did not detach cleanly")
    check("Detached from node 1" in pane.said(), "the watch did not say it detached: %r" % pane.said())
    check(alive(pid), "the door ended with the watch")
    caller.key_changes_screen("6", "the board's answer after the watch")
    hang_up(caller, node)
    check(wait_file(os.path.join(ddir, SOCKET), gone=True), "the socket outlived its door")


def page_answered_and_chat_through_the_watch():
    ddir = door_dir(DATA)
    with open(os.path.join(ddir, "page.ctl"), "w", newline="") as f:
        f.write("".join("%02d:00 - %02d:59 ON\r\n" % (h, h) for h in range(24)))
    notify = os.path.join(ddir, "notify")
    with open(notify, "w") as f:
        f.write('#!/bin/sh\nd=$(dirname "$0"); printf "%s|" "$@" > "$d/told.tmp"; mv "$d/told.tmp" "$d/told"\n')
    os.chmod(notify, 0o755)
    os.environ["MOSSCARD_PAGE_NOTIFY"] = notify
    try:
        caller, node, pid = call(ddir, "PAGING CALLER")
    finally:
        del os.environ["MOSSCARD_PAGE_NOTIFY"]
    caller.key_changes_screen("t", "the tag on slot 1")  # where the cursor is and comes back to
    before = board_rows(caller)
    pane = WatchPane(ddir)
    pane.wait_for(BOARD)

    caller.type("p")
    caller.wait_for("Paging Sysop .")
    pane.wait_for("Sysop, Press [Ctrl F10] To Answer Page")
    check("Answer Page" not in caller.text(), "the sysop's notice reached the caller")
    told = os.path.join(ddir, "told")
    check(wait_file(told) and open(told).read() == "1|PAGING CALLER|",
          "the page-notify program was not told: %r" % (open(told).read() if os.path.exists(told) else None))

    pane.keys("C-F10")
    caller.wait_for("Hi, This is Sysop")
    pane.wait_for("Hi, This is Sysop")
    pane.keys("-l", "Hello from the watch")
    caller.wait_for("Hello from the watch")
    caller.type("\rHi from the caller")
    pane.wait_for("Hi from the caller")

    caller.type("\x1b")
    caller.wait_until(lambda c: board_rows(c) == before, "the board as it was before the page")
    agree(pane, caller)

    pane.keys("C-]")
    check(pane.exit_status() == 0, "the watch did not detach cleanly")
    caller.key_changes_screen("6", "the board's answer after the watch")
    hang_up(caller, node)


def the_socket_goes_with_its_door():
    ddir = door_dir(DATA)
    path = os.path.join(ddir, SOCKET)
    # SIGUSR1 and SIGALRM end a door by default: it ends as for SIGTERM, and cleans up.
    for sig in (signal.SIGTERM, signal.SIGUSR1, signal.SIGALRM, signal.SIGSEGV, signal.SIGKILL):
        caller, node, pid = call(ddir, "CALLER %d" % sig)
        check(os.path.exists(path), "no socket while the door runs")
        os.kill(pid, sig)
        caller.wait_hang_up()
        node.wait(timeout=10)
        if sig != signal.SIGKILL:
            check(wait_file(path, gone=True), "the socket outlived a door ended by signal %d" % sig)
    # A killed door leaves its socket; it is told apart from a running node and replaced.
    check(os.path.exists(path), "SIGKILL left nothing to replace")
    check("its door has gone" in nodes(ddir), "a stale socket is listed as running: %r" % nodes(ddir))
    caller, node, pid = call(ddir, "NEXT CALLER")
    check("node   1  NEXT CALLER" in nodes(ddir), "the stale socket was not replaced: %r" % nodes(ddir))
    hang_up(caller, node)
    check(wait_file(path, gone=True), "the socket outlived its door")


if __name__ == "__main__":
    sys.exit(run([
        ("a watch shows the node live, types sysop keys, detaches; strangers are refused",
         watched_live_keys_detach_and_strangers),
        ("a page shows on the watch; Ctrl-F10 there opens the chat; both type; the caller's Esc ends it",
         page_answered_and_chat_through_the_watch),
        ("the socket goes with its door on every ending, and a stale one is replaced", the_socket_goes_with_its_door),
    ]))
