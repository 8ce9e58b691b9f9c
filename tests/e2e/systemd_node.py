"""The sysop's reference's telnet node: docs/examples/mosscard-node.sh run per connection by
systemd's own socket activation (systemd-socket-activate --accept --inetd, what a socket unit
with Accept=yes and StandardInput=socket does). Two telnet callers at once reach the board,
hang up, and leave nothing behind but their visits."""
import os
import socket
import subprocess
import sys
import time

from e2e_caller import Caller, check, door_dir, dos_file, end_process, on_cleanup, run

BINARY, DATA = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
NODE = os.path.join(ROOT, "docs", "examples", "mosscard-node.sh")


def two_callers_at_once():
    ddir = door_dir(DATA)
    tmp = os.path.join(ddir, "tmp")
    os.mkdir(tmp)
    after = sorted(os.listdir(ddir) + ["activity.log", "player.dat"])
    # The listening socket is ours, handed over as a socket unit hands it (LISTEN_FDS at
    # descriptor 3): the port is held from the moment it is chosen, and a caller who comes before
    # the activator is ready waits in the queue.
    listener = socket.socket()
    listener.bind(("127.0.0.1", 0))
    listener.listen(8)
    port = listener.getsockname()[1]
    fd = listener.fileno()
    to_three = "" if fd == 3 else " 3<&%d %d<&-" % (fd, fd)
    env = dict(os.environ, MOSSCARD=BINARY, TMPDIR=tmp)
    activator = subprocess.Popen(["sh", "-c", 'LISTEN_FDS=1 LISTEN_PID=$$ exec systemd-socket-activate "$@"' + to_three,
                                  "sh", "--accept", "--inetd", "-E", "MOSSCARD", "-E", "TMPDIR", NODE, ddir],
                                 env=env, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, start_new_session=True,
                                 pass_fds=(fd,))
    listener.close()
    on_cleanup(end_process, activator)
    said = [activator.stderr.readline() for _ in range(2)]
    check(any(b"Listening" in line for line in said), "systemd-socket-activate did not take the socket: %r" % said)
    callers = [Caller(socket.create_connection(("127.0.0.1", port)).detach(), telnet=True) for _ in range(2)]
    for caller in callers:
        caller.to_board()
        check((251, 1) in caller.telnet.commands and (253, 0) in caller.telnet.commands,
              "the node did not ask for echo and binary: %r" % caller.telnet.commands)
    for caller in callers:
        caller.close()
    # The nodes tidy up once their doors have ended.
    end = time.monotonic() + 10
    while time.monotonic() < end and (os.listdir(tmp) or sorted(os.listdir(ddir)) != after):
        time.sleep(0.05)
    check(not os.listdir(tmp), "drop-file directories left behind: %s" % os.listdir(tmp))
    left = sorted(os.listdir(ddir))
    check(left == after, "the door directory holds %s" % left)
    visits = subprocess.run([os.path.join(os.path.dirname(BINARY), "mosscard-admin"), "-d", ddir, "visits"],
                            capture_output=True, text=True).stdout
    check("    2  TELNET CALLER " in visits, "not two visits:\n" + visits)


def sysops_own_files_left_alone():
    """Node 2 (instance 0) in a door directory where the sysop keeps MCARD2.CNF and MCARD02.CNF of
    his own: a call that hangs up at once, and a door that fails to start, leave both as they were
    and nothing else behind."""
    for door in (BINARY, "/bin/false"):
        ddir = door_dir(DATA)
        tmp = os.path.join(ddir, "tmp")
        os.mkdir(tmp)
        mine = {}
        for name in ("MCARD2.CNF", "MCARD02.CNF"):
            dos_file(os.path.join(ddir, name), [tmp, "THE SYSOP'S OWN NODE " + name] + ["0"] * 12)
            with open(os.path.join(ddir, name), "rb") as f:
                mine[name] = f.read()
        before = set(os.listdir(ddir))
        ours, theirs = socket.socketpair()
        theirs.close()  # the caller hangs up at once
        node = subprocess.run([NODE, ddir, "0"], stdin=ours, stdout=ours, stderr=subprocess.PIPE,
                              env=dict(os.environ, MOSSCARD=door, TMPDIR=tmp), timeout=30)
        ours.close()
        for name, want in mine.items():
            check(os.path.exists(os.path.join(ddir, name)), "%s: the node removed the sysop's %s" % (door, name))
            with open(os.path.join(ddir, name), "rb") as f:
                check(f.read() == want, "%s: the node wrote over the sysop's %s" % (door, name))
        made = set(os.listdir(ddir)) - before - {"activity.log", "player.dat", "error.log"}
        check(not made, "%s: the node left %s behind (it ended %d: %s)"
              % (door, sorted(made), node.returncode, node.stderr.decode(errors="replace")))
        check(not os.listdir(tmp), "%s: drop-file directories left behind: %s" % (door, os.listdir(tmp)))


if __name__ == "__main__":
    sys.exit(run([("two telnet callers through the systemd node example", two_callers_at_once),
                  ("the node leaves the sysop's own configurations alone", sysops_own_files_left_alone)]))
