"""Callers on the DIGIBOARD and INT14/EBIOS interfaces: a pseudo-terminal as DigiBoard channel 3
(its device named through MOSSCARD_DIGIBOARD), an inherited TCP socket as INT14/EBIOS channel N,
and the door's own standard input and output as INT14/EBIOS channel 0. Each caller reaches the
board, then hangs up, and the door ends at once with exit code 0 and player.dat untouched."""
import os
import socket
import subprocess
import sys
import time
import tty

from e2e_caller import (Caller, check, door_dir, door_sys, end_process, ends_cleanly, node_config, on_cleanup,
                        player_file, run)

BINARY, DATA = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])


def write_files(ddir, interface, channel):
    node_config(ddir, "MOSSCARD %s NODE" % interface, "DOOR.SYS", interface, memory="C800", io_port="108",
                channel=channel)
    door_sys(ddir, "BOARD CALLER")


class Call:
    """One door process and its caller."""

    def __init__(self, how):
        self.ddir = door_dir(DATA)
        getattr(self, "start_" + how)()

    def spawn(self, args, **kw):
        self.door = subprocess.Popen([BINARY, "MCARD02.CNF"] + args, cwd=self.ddir, stderr=subprocess.DEVNULL,
                                     start_new_session=True, **kw)
        on_cleanup(end_process, self.door)

    def start_digiboard(self):
        write_files(self.ddir, "DIGIBOARD", 3)
        master, slave = os.openpty()
        tty.setraw(master)
        os.symlink(os.ttyname(slave), os.path.join(self.ddir, "ttyD3"))
        env = dict(os.environ, MOSSCARD_DIGIBOARD=os.path.join(self.ddir, "ttyD%d"))
        self.spawn([], env=env, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL)
        self.caller = Caller(master, telnet=False)
        self.caller.wait_until(lambda c: c.received, "the door's first byte")
        os.close(slave)  # the door holds the line now (it has written on it)

    def start_ebios_socket(self):
        listener = socket.create_server(("127.0.0.1", 0))
        client = socket.create_connection(listener.getsockname())
        line, _ = listener.accept()
        listener.close()
        client.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
        write_files(self.ddir, "INT14/EBIOS", line.fileno())
        self.spawn([], pass_fds=[line.fileno()], stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL)
        line.close()  # the door holds the call now
        self.caller = Caller(client.detach(), telnet=True)

    def start_ebios_stdio(self):
        write_files(self.ddir, "INT14/EBIOS", 0)
        master, slave = os.openpty()
        tty.setraw(master)
        # Standard input and output are a terminal, as a BBS that runs doors on a
        # pseudo-terminal gives them: the door must leave it to the caller.
        self.spawn([], stdin=slave, stdout=slave)
        os.close(slave)
        self.caller = Caller(master, telnet=False)


def board_then_hang_up(how):
    def case():
        call = Call(how)
        call.caller.to_board()
        check(b"\x1b[?1049h" not in call.caller.received, "the sysop's screen was drawn on the caller's line")
        call.caller.key_changes_screen("6", "the cursor's move")
        saved = player_file(call.ddir)
        call.caller.close()  # the line drops
        ends_cleanly(call.door, time.monotonic(), "the line dropped", call.ddir, saved)
    return case


sys.exit(run([
    ("DIGIBOARD channel 3 on a pseudo-terminal: the board, then the line drops", board_then_hang_up("digiboard")),
    ("INT14/EBIOS on an inherited socket: the board, then the caller hangs up", board_then_hang_up("ebios_socket")),
    ("INT14/EBIOS channel 0 on standard input and output: the board, then the line drops",
     board_then_hang_up("ebios_stdio")),
]))
