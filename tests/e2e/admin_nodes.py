"""Ten nodes record games while the sysop's tool renames, deletes and writes bulletins.

Ten doors run at once in one door directory, one configuration and one drop-file directory
per node, each handed its caller on a real socket through DOOR32.SYS. Each caller (pyte) reads
the cards off its screen, discards matches and starts new games, adding up the scores it saw
recorded. Meanwhile mosscard-admin renames a player back and forth, deletes others (each a whole
new player.dat renamed over the old one) and writes a bulletin, again and again, while a reader
checks every bulletin it can catch. At the end every total is exact and no bulletin was cut."""
import json
import os
import random
import re
import socket
import struct
import subprocess
import sys
import threading
import time

from e2e_caller import (RETURNING_START_UP, BbsDecoder, Caller, board, check, dealt, door32_sys, door_dir,
                        end_process, node_config, on_cleanup, passing_set, row_number, run, tag_keys)

BINARY, DATA = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
ADMIN = os.path.join(os.path.dirname(BINARY), "mosscard-admin")
NODES, GAMES, DISCARDS, FILLERS, TOP = 10, 5, 3, 3000, 10


def record(name, alias, total):
    pad = lambda s: s.encode("cp437").ljust(30, b" ")
    return pad(name) + pad(alias) + b"12-01-2026" + struct.pack("<i", total)


def player(n):
    return "NODE %d PLAYER" % n


def start_node(ddir, n):
    """A node as a BBS starts it: configuration and DOOR32.SYS, the caller's socket inherited."""
    ndir = os.path.join(ddir, "node%02d" % n)
    os.mkdir(ndir)
    cfg = node_config(ddir, "TEN NODE BBS", "DOOR32.SYS", drop_dir=ndir, name="MCARD%02d.CNF" % n)
    listener = socket.create_server(("127.0.0.1", 0))
    client = socket.create_connection(listener.getsockname())
    conn, _ = listener.accept()
    listener.close()
    door32_sys(ndir, conn.fileno(), "TEN NODE BBS", player(n), record=n, node=n)
    door = subprocess.Popen([BINARY, cfg], cwd=ddir, pass_fds=[conn.fileno()], stdin=subprocess.DEVNULL,
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, start_new_session=True)
    on_cleanup(end_process, door)
    conn.close()
    caller = Caller(client.detach(), telnet=True)
    caller.decoder = BbsDecoder()
    return caller, door


def play(caller, n, result):
    """Plays GAMES games of up to DISCARDS matches each; result[n] = the points recorded."""
    try:
        caller.to_board(RETURNING_START_UP)
        dealt(caller, 0)
        recorded = 0
        for _ in range(GAMES):
            at = 1  # a new board puts the cursor on slot 1
            for _ in range(DISCARDS):
                chosen = passing_set(board(caller))
                if not chosen:
                    break
                tossed = row_number(caller, 7, "You Have Tossed")
                caller.type(tag_keys(chosen, at) + "D")
                at = chosen[-1]
                caller.wait_for("You Have Tossed %d Card" % (tossed + len(chosen)))
                dealt(caller, tossed + len(chosen))
            score = row_number(caller, 10, "Score For This Round")
            check(score is not None, "node %d: no score line:\n%s" % (n, caller.text()))
            caller.type("N")  # records the game and deals a new one
            caller.wait_for("You Have Tossed 0 Card")
            dealt(caller, 0)
            recorded += score
        result[n] = recorded
    except Exception as e:  # noqa: BLE001 - reported by the main thread
        result[n] = RuntimeError("node %d: %s" % (n, e))


def admin(ddir, *args):
    return subprocess.run([ADMIN, "-d", ddir] + list(args), capture_output=True, text=True)


def ten_nodes_with_the_sysop_at_work():
    ddir = door_dir(DATA)
    start = {n: 1000 * n for n in range(1, NODES + 1)}
    with open(os.path.join(ddir, "player.dat"), "wb") as f:
        for i in range(FILLERS // 2):
            f.write(record("FILLER %d" % i, "F", 1))
        for n, total in start.items():
            f.write(record(player(n), "N%d" % n, total))
        f.write(record("RENAME ME", "MOVER", 4242))
        for i in range(FILLERS // 2, FILLERS):
            f.write(record("FILLER %d" % i, "F", 1))

    nodes = [(n,) + start_node(ddir, n) for n in range(1, NODES + 1)]
    result = {}
    threads = [threading.Thread(target=play, args=(caller, n, result)) for n, caller, _ in nodes]
    for t in threads:
        t.start()

    # The sysop's loop, and a reader that looks at the bulletin whenever it can.
    bulletin = os.path.join(ddir, "bulletin.ans")
    stop = threading.Event()
    cut = []
    reads = [0]

    def reader():
        while not stop.is_set():
            time.sleep(0.002)  # leave the nodes and the sysop the processor
            try:
                with open(bulletin, "rb") as f:
                    text = f.read()
            except FileNotFoundError:
                continue
            reads[0] += 1
            lines = text.split(b"\r\n")
            if not (text.startswith(b"\x1b[0m\r\n") and text.endswith(b"\x1b[0m\r\n") and len(lines) == 10 + TOP):
                cut.append(text)

    looker = threading.Thread(target=reader)
    looker.start()
    names = ["RENAME ME", "RENAMED"]
    renames = deletes = bulletins = 0
    rng = random.Random(14)
    left = list(range(FILLERS))
    failures = []
    while any(t.is_alive() for t in threads):
        r = admin(ddir, "rename", names[renames % 2], names[(renames + 1) % 2])
        if r.returncode != 0:
            failures.append("rename: " + r.stderr)
        renames += 1
        r = admin(ddir, "bulletin", "--top", str(TOP), "-o", bulletin)
        if r.returncode != 0:
            failures.append("bulletin: " + r.stderr)
        bulletins += 1
        if left:
            victim = left.pop(rng.randrange(len(left)))
            r = admin(ddir, "delete", "FILLER %d" % victim)
            if r.returncode != 0:
                failures.append("delete: " + r.stderr)
            deletes += 1
    for t in threads:
        t.join()
    stop.set()
    looker.join()
    for n, caller, door in nodes:
        caller.close()
        door.wait(timeout=20)

    check(not failures, "the sysop's commands failed:\n" + "\n".join(failures[:5]))
    errors = [v for v in result.values() if isinstance(v, Exception)]
    check(not errors, "a node failed: %s" % errors[:1])
    listed = {p["name"]: p for p in json.loads(admin(ddir, "list", "--json").stdout)}
    for n in range(1, NODES + 1):
        got = listed[player(n)]["total"]
        check(got == start[n] + result[n], "%s: total %d, expected %d + %d" % (player(n), got, start[n], result[n]))
    mover = [p for p in listed.values() if p["alias"] == "MOVER"]
    check(len(mover) == 1 and mover[0]["total"] == 4242 and mover[0]["name"] == names[renames % 2],
          "the renamed player is not there once, whole: %s" % mover)
    fillers = sum(1 for name in listed if name.startswith("FILLER "))
    check(fillers == FILLERS - deletes, "%d fillers left after %d deletes of %d" % (fillers, deletes, FILLERS))
    check(len(listed) == NODES + 1 + fillers, "%d players, expected %d" % (len(listed), NODES + 1 + fillers))
    check(not cut, "%d of %d bulletins read were not whole; one:\n%r" % (len(cut), reads[0], cut[:1]))
    check(admin(ddir, "check").returncode == 0, "check finds problems:\n" + admin(ddir, "check").stdout)
    print("  %d games recorded on %d nodes (%d points); %d renames, %d deletes, %d bulletins, %d bulletin reads" %
          (NODES * GAMES, NODES, sum(result.values()), renames, deletes, bulletins, reads[0]))


if __name__ == "__main__":
    sys.exit(run([("ten nodes play while the sysop renames, deletes and writes bulletins",
                   ten_nodes_with_the_sysop_at_work)]))
