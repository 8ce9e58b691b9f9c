"""A caller on a connection the door makes itself (--connect PORT) to a one-shot TCP server that
stands in for the BBS, plain bytes both ways, the drop file still describing the caller. Then the
way BBS packages end a door when the caller hangs up: SIGHUP, and SIGTERM a few seconds later."""
import os
import signal
import socket
import subprocess
import sys
import time

from e2e_caller import (Caller, check, door_dir, door_sys, end_process, ends_cleanly, node_config, on_cleanup,
                        player_file, run)

BINARY, DATA = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
NAME = "CONNECT CALLER"


def connect_call(case):
    """Runs `case(caller, door, ddir)` on a call over --connect."""
    ddir = door_dir(DATA)
    server = socket.create_server(("127.0.0.1", 0))
    on_cleanup(server.close)
    node_config(ddir, "MOSSCARD CONNECT NODE", "DOOR.SYS")
    # COM1 at 38400, as a BBS that relays the call writes it; the door never opens /dev/ttyS0.
    door_sys(ddir, NAME)
    env = dict(os.environ, MOSSCARD_COM1=os.path.join(ddir, "no-such-tty"))
    door = subprocess.Popen([BINARY, "MCARD02.CNF", "--connect", str(server.getsockname()[1])], cwd=ddir,
                            env=env, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                            stderr=subprocess.DEVNULL, start_new_session=True)
    on_cleanup(end_process, door)
    server.settimeout(10)
    conn, _ = server.accept()
    server.close()
    caller = Caller(conn.detach(), telnet=False)
    caller.to_board()
    with open(os.path.join(ddir, "activity.log"), "rb") as f:
        check(NAME.encode() in f.read(), "the log-on is not the drop file's caller")
    case(caller, door, ddir)


def board_move_and_hang_up():
    def case(caller, door, ddir):
        caller.key_changes_screen("6", "the cursor's move")
        saved = player_file(ddir)
        caller.close()  # the server hangs up
        ends_cleanly(door, time.monotonic(), "hang-up", ddir, saved)
    connect_call(case)


def sighup_then_sigterm(gap):
    def case(caller, door, ddir):
        caller.type("n")  # a new game records the first one
        caller.wait_until(lambda c: len(player_file(ddir) or b"") == 74, "the first game's record in player.dat")
        saved = player_file(ddir)
        start = time.monotonic()
        os.kill(door.pid, signal.SIGHUP)
        try:
            door.wait(timeout=gap)
        except subprocess.TimeoutExpired:
            pass
        if door.poll() is None:
            os.kill(door.pid, signal.SIGTERM)
        ends_cleanly(door, start, "SIGHUP, then SIGTERM %.0f s later" % gap, ddir, saved)
        caller.wait_hang_up()
    return lambda: connect_call(case)


sys.exit(run([
    ("--connect to a one-shot server: the board and a move, then the server hangs up", board_move_and_hang_up),
    ("SIGHUP (and SIGTERM 3 s later if the door still ran) ends the call cleanly", sighup_then_sigterm(3.0)),
    ("SIGHUP and SIGTERM at once end the call cleanly", sighup_then_sigterm(0.0)),
]))
