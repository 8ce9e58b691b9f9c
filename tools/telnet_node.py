#!/usr/bin/python3
"""A one-call BBS node for trying the door with any telnet client.

Listens on 127.0.0.1, answers one telnet caller, negotiates binary, echo by the door and no
go-ahead, writes DOOR32.SYS (comm type 2, the socket's handle) into a directory of its own and a
node configuration pointing there, and starts the door with the socket inherited, as a BBS node
does. The configuration has to lie in the door directory (the door takes only a file name from
its command line), under a name no other file has. Both are removed when the call ends. Ends
when the door ends, with the door's exit code.

    tools/telnet_node.py --door build/mosscard --dir run [--port 2323] [--name "JOHN DOE"]
    telnet 127.0.0.1 2323

The first line printed is "listening on 127.0.0.1:PORT" (port 0 picks a free one).
"""
import argparse
import os
import select
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import time

IAC, DONT, DO, WONT, WILL, SB, SE = 255, 254, 253, 252, 251, 250, 240
BINARY, ECHO, SGA = 0, 1, 3


def negotiate(conn, settle=0.3):
    """Asks for binary both ways, door echo and no go-ahead; swallows the client's replies."""
    conn.sendall(bytes([IAC, WILL, ECHO, IAC, WILL, SGA, IAC, DO, SGA,
                        IAC, WILL, BINARY, IAC, DO, BINARY]))
    end = time.monotonic() + settle
    while True:
        left = end - time.monotonic()
        if left <= 0 or not select.select([conn], [], [], left)[0]:
            return
        if not conn.recv(4096):
            return


def dos_lines(lines):
    return "".join(line + "\r\n" for line in lines)


def write_files(door_dir, drop_dir, handle, name, minutes, bbs):
    """DOOR32.SYS in drop_dir, and the node's configuration, naming drop_dir, in the door
    directory under a fresh name. Returns the configuration's path."""
    with open(os.path.join(drop_dir, "DOOR32.SYS"), "w", newline="") as f:
        f.write(dos_lines(["2", str(handle), "38400", bbs, "1", name, name, "10", str(minutes), "1", "1"]))
    cfg = [drop_dir, bbs, "0", "0", "STANDARD", "0", "0", "0", "Sysop", "DOOR32.SYS",
           "0", "0", str(minutes), "99"]
    for n in range(os.getpid(), os.getpid() + 1000):
        path = os.path.join(door_dir, "MCARDNODE%d.CNF" % n)
        try:
            fd = os.open(path, os.O_WRONLY | os.O_CREAT | os.O_EXCL, 0o644)
        except FileExistsError:
            continue
        with os.fdopen(fd, "w", newline="") as f:
            f.write(dos_lines(cfg))
        return path
    sys.exit("no free configuration name in " + door_dir)


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--door", required=True, help="the mosscard binary")
    ap.add_argument("--dir", required=True, help="the door directory (its current directory)")
    ap.add_argument("--port", type=int, default=2323)
    ap.add_argument("--name", default="TELNET CALLER")
    ap.add_argument("--minutes", type=int, default=60)
    ap.add_argument("--bbs", default="MOSSCARD TEST NODE")
    ap.add_argument("--socket-arg", action="store_true",
                    help="also hand the socket over on the command line (--socket FD)")
    ap.add_argument("--utf8", action="store_true", help="the caller's terminal speaks UTF-8")
    ap.add_argument("--charset", choices=("auto", "cp437", "utf8"),
                    help="the door's --charset (default: the door's own, auto)")
    args = ap.parse_args()

    door = os.path.abspath(args.door)
    door_dir = os.path.abspath(args.dir)
    listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    listener.bind(("127.0.0.1", args.port))
    listener.listen(1)
    print("listening on 127.0.0.1:%d" % listener.getsockname()[1], flush=True)
    conn, _ = listener.accept()
    listener.close()
    conn.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
    negotiate(conn)

    handle = conn.fileno()
    # Ended from outside (Ctrl-C, SIGTERM), the node still tidies up after itself.
    for sig in (signal.SIGTERM, signal.SIGHUP):
        signal.signal(sig, lambda number, _frame: sys.exit(128 + number))
    drop_dir = tempfile.mkdtemp(prefix="mosscard-node-")
    config = None
    try:
        config = write_files(door_dir, drop_dir, handle, args.name, args.minutes, args.bbs)
        cmd = [door, os.path.basename(config)]
        if args.socket_arg:
            cmd += ["--socket", str(handle)]
        if args.utf8:
            cmd += ["--utf8"]
        if args.charset:
            cmd += ["--charset", args.charset]
        # The door runs headless, as under a BBS: no terminal, its output only on the socket.
        door_proc = subprocess.Popen(cmd, cwd=door_dir, pass_fds=[handle], stdin=subprocess.DEVNULL,
                                     stdout=subprocess.DEVNULL, start_new_session=True)
        print("door started, pid %d" % door_proc.pid, flush=True)
        conn.close()  # the door holds the call now; when it lets go, the caller is disconnected
        code = door_proc.wait()
        print("door ended, exit code %d" % code, flush=True)
    finally:
        if config:
            os.unlink(config)
        shutil.rmtree(drop_dir, ignore_errors=True)
    sys.exit(code)


if __name__ == "__main__":
    main()
