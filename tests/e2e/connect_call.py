"""A caller on a connection the door makes itself (--connect PORT) to a one-shot TCP server that
stands in for the BBS, plain bytes both ways, the drop file still describing the caller. Then the
way BBS packages end a door when the caller hangs up: SIGHUP, and SIGTERM a few seconds later."""
import os
import shutil
import signal
import socket
import subprocess
import sys
import time

from e2e_caller import Caller, check, door_dir, run

BINARY, DATA = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
NAME = "CONNECT CALLER"


def write_files(ddir):
    cfg = [ddir, "MOSSCARD CONNECT NODE", "0", "0", "STANDARD", "0", "0", "0", "Sysop", "DOOR.SYS",
           "0", "0", "60", "99"]
    with open(os.path.join(ddir, "MCARD02.CNF"), "w", newline="") as f:
        f.write("".join(line + "\r\n" for line in cfg))
    # COM1 at 38400, as a BBS that relays the call writes it; the door never opens /dev/ttyS0.
    drop = ["COM1:", "38400", "8", "1", "38400", "Y", "Y", "Y", "Y", NAME, "MOSS SIDE",
            "555-000-0000", "555-000-0001", "SECRET", "10", "5", "12/11/26", "3600", "60", "GR", "23",
            "N", "", "", "01/01/27", "", "", "0", "0", "", "", "", "", "", "Sysop"]
    with open(os.path.join(ddir, "DOOR.SYS"), "w", newline="") as f:
        f.write("".join(line + "\r\n" for line in drop))


def connect_call(case):
    """Runs `case(caller, conn, door, ddir)` on a call over --connect; leaves nothing behind."""
    ddir = door_dir(DATA)
    door = conn = None
    server = socket.create_server(("127.0.0.1", 0))
    try:
        write_files(ddir)
        env = dict(os.environ, MOSSCARD_COM1=os.path.join(ddir, "no-such-tty"))
        door = subprocess.Popen([BINARY, "MCARD02.CNF", "--connect", str(server.getsockname()[1])], cwd=ddir,
                                env=env, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                stderr=subprocess.DEVNULL, start_new_session=True)
        server.settimeout(10)
        conn, _ = server.accept()
        server.close()
        caller = Caller(conn.fileno(), telnet=False)
        check(caller.to_board(), "the board never showed; the caller saw:\n" + caller.text())
        with open(os.path.join(ddir, "activity.log"), "rb") as f:
            check(NAME.encode() in f.read(), "the log-on is not the drop file's caller")
        case(caller, conn, door, ddir)
    finally:
        server.close()
        if door and door.poll() is None:
            os.killpg(door.pid, signal.SIGKILL)
            door.wait()
        if conn:
            conn.close()
        shutil.rmtree(ddir, ignore_errors=True)


def player_file(ddir):
    path = os.path.join(ddir, "player.dat")
    return open(path, "rb").read() if os.path.exists(path) else None


def ends_cleanly(door, ddir, saved, since, what):
    code = door.wait(timeout=10)
    took = time.monotonic() - since
    check(code == 0, "%s: the door exited with %d" % (what, code))
    check(took < 2.0, "%s: the door took %.2f s to end" % (what, took))
    check(player_file(ddir) == saved, "%s: player.dat changed" % what)


def board_move_and_hang_up():
    def case(caller, conn, door, ddir):
        before = caller.text()
        caller.type("6")
        caller.quiet()
        check(caller.text() != before, "the cursor did not move")
        saved = player_file(ddir)
        conn.close()  # the server hangs up
        ends_cleanly(door, ddir, saved, time.monotonic(), "hang-up")
    connect_call(case)


def sighup_then_sigterm(gap):
    def case(caller, conn, door, ddir):
        caller.type("n")  # a new game records the first one
        caller.quiet(300)
        saved = player_file(ddir)
        check(saved is not None and len(saved) == 74, "the first game was not recorded: %r" % saved)
        start = time.monotonic()
        os.kill(door.pid, signal.SIGHUP)
        try:
            door.wait(timeout=gap)
        except subprocess.TimeoutExpired:
            pass
        if door.poll() is None:
            os.kill(door.pid, signal.SIGTERM)
        ends_cleanly(door, ddir, saved, start, "SIGHUP, then SIGTERM %.0f s later" % gap)
        caller.quiet(300)
        check(caller.closed, "the door did not let go of the connection")
    return lambda: connect_call(case)


sys.exit(run([
    ("--connect to a one-shot server: the board and a move, then the server hangs up", board_move_and_hang_up),
    ("SIGHUP (and SIGTERM 3 s later if the door still ran) ends the call cleanly", sighup_then_sigterm(3.0)),
    ("SIGHUP and SIGTERM at once end the call cleanly", sighup_then_sigterm(0.0)),
]))
