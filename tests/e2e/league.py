"""The league between two boards, as two sysops run it.

Two door directories, each with players from games played over real sockets. Each board joins
the league and exports its packet; the packets travel between two binkd mailers on the loopback
network (a directory hand-over when binkd is missing or cannot start here, said in the output);
each board imports the other's. Both league bulletins then show the same ranking of both boards'
players. A forged packet, a replayed older one and a cut one are refused and leave the league
table as it was. The league's web page is opened in headless chromium: it loads and shows the
top player."""
import hashlib
import os
import shutil
import socket
import subprocess
import sys
import tempfile
import time

from e2e_caller import (board, check, dealt, door_dir, end_process, on_cleanup, passing_set, player_file,
                        remove_tree, row_number, run, start_socket_call, tag_keys, BbsDecoder)

BINARY, DATA = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
ADMIN = os.path.join(os.path.dirname(BINARY), "mosscard-admin")
BOARDS = {"alpha": ("Alpha BBS", "21:1/100", ["ALICE AMBER", "ARNO ASH"]),
          "bravo": ("Bravo Board", "21:1/200", ["BETTY BIRCH"])}


def admin(ddir, *args, ok=True):
    r = subprocess.run([ADMIN, "-d", ddir] + list(args), capture_output=True)
    if ok:
        check(r.returncode == 0, "mosscard-admin %s: %d %s" % (" ".join(args), r.returncode, r.stderr.decode()))
    return r


def play_a_game(ddir, name):
    """A caller plays one game (a few matches where the cards allow) and records it with N."""
    caller, node, _ = start_socket_call(BINARY, ddir, name=name)
    caller.decoder = BbsDecoder()
    caller.to_board()
    dealt(caller, 0)
    at = tossed = 0
    for _ in range(3):
        chosen = passing_set(board(caller))
        if not chosen:
            break
        caller.type(tag_keys(chosen, at or 1) + "D")
        at = chosen[-1]
        tossed += len(chosen)
        caller.wait_for("You Have Tossed %d Card" % tossed)
        dealt(caller, tossed)
    score = row_number(caller, 10, "Score For This Round")
    check(score is not None, "no score line:\n" + caller.text())
    caller.type("N")  # records the game and deals a new one
    caller.wait_for("You Have Tossed 0 Card")
    caller.close()
    node.wait(timeout=10)
    return score


def binkd_exchange(root, outbound):
    """Carries each board's packet to the other by binkd. `outbound` maps a board to its packet.
    Returns {board: inbound directory}, or None (with the reason printed) when binkd cannot run."""
    binkd = shutil.which("binkd") or ("/usr/sbin/binkd" if os.path.exists("/usr/sbin/binkd") else None)
    if not binkd:
        print("binkd is not installed (tools/deps.sh test installs it): the packets are handed over by directory")
        return None
    # Bravo's side of the session is a binkd started on a connection this test accepts, on a port
    # the test holds from the start: no port is chosen, closed and hoped to be free still.
    listener = socket.socket()
    on_cleanup(listener.close)
    listener.bind(("127.0.0.1", 0))
    listener.listen(1)
    port = listener.getsockname()[1]
    inbound = {}
    for b, (name, address, _) in BOARDS.items():
        other = [o for o in BOARDS if o != b][0]
        home = os.path.join(root, "ftn-" + b)
        for d in ("outb", "in", "tmp"):
            os.makedirs(os.path.join(home, d))
        zone, rest = BOARDS[other][1].split(":")
        net, node = rest.split("/")
        # A file attach in the Bink-style outbound: NNNNnnnn.flo names the net and node in hex,
        # and "^" has the mailer delete the file once it is sent.
        with open(os.path.join(home, "outb", "%04x%04x.flo" % (int(net), int(node))), "w") as f:
            f.write("^%s\n" % outbound[b])
        with open(os.path.join(home, "binkd.cfg"), "w") as f:
            f.write("domain fidonet %s/outb 21\naddress %s@fidonet\nsysname \"%s\"\nsysop \"Sysop\"\n"
                    "location \"Loopback\"\nnodeinfo 115200,TCP,BINKP\niport %d\ninbound %s/in\n"
                    "inbound-nonsecure %s/in\ntemp-inbound %s/tmp\npid-file %s/binkd.pid\nlog %s/binkd.log\n"
                    "loglevel 4\nnode %s@fidonet 127.0.0.1:%d -\n"
                    % (home, address, name, port, home, home, home, home, home, BOARDS[other][1], port))
        inbound[b] = os.path.join(home, "in")
    # Alpha calls Bravo, sends its packet and picks up Bravo's in the same session.
    caller = subprocess.Popen([binkd, "-p", "-P", BOARDS["bravo"][1], os.path.join(root, "ftn-alpha", "binkd.cfg")],
                              stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True, start_new_session=True)
    on_cleanup(end_process, caller)
    listener.settimeout(0.2)
    deadline = time.monotonic() + 30
    conn = None
    while conn is None:
        try:
            conn, _ = listener.accept()
        except socket.timeout:
            if caller.poll() is not None or time.monotonic() > deadline:
                print("binkd could not call here (status %s): the packets are handed over by directory" % caller.poll())
                return None
    with conn:
        server = subprocess.Popen([binkd, "-i", os.path.join(root, "ftn-bravo", "binkd.cfg")], stdin=conn, stdout=conn,
                                  stderr=subprocess.DEVNULL, start_new_session=True)
    on_cleanup(end_process, server)
    out, _ = caller.communicate(timeout=60)
    server.wait(timeout=60)
    check(caller.returncode == 0, "binkd's poll failed: %s" % out[-2000:])
    for b in BOARDS:
        check(not os.path.exists(outbound[b]), "binkd did not send %s's packet" % b)
    print("the packets travelled between two binkd mailers on the loopback network")
    return inbound


def digest(path):
    with open(path, "rb") as f:
        return hashlib.sha256(f.read()).hexdigest()


def two_boards_agree():
    root = tempfile.mkdtemp(prefix="mosscard-league-")
    on_cleanup(remove_tree, root)
    dirs, scores = {}, {}
    for b, (name, address, callers) in BOARDS.items():
        dirs[b] = door_dir(DATA)
        for caller in callers:
            scores[caller] = play_a_game(dirs[b], caller)
        check(player_file(dirs[b]) and len(player_file(dirs[b])) == 74 * len(callers), "%s's players not recorded" % b)
        admin(dirs[b], "league", "init", "--board", name, "--address", address)

    # An older packet of Bravo's, kept to be replayed later.
    stale = os.path.join(root, "stale.mcl")
    admin(dirs["bravo"], "league", "export", "-o", stale)
    outbound = {}
    for b in BOARDS:
        outbound[b] = os.path.join(root, "league-%s.mcl" % b)
        admin(dirs[b], "league", "export", "-o", outbound[b])
    sent = {b: open(outbound[b], "rb").read() for b in BOARDS}
    inbound = binkd_exchange(root, outbound)
    if inbound is None:
        inbound = {}
        for b in BOARDS:
            inbound[b] = os.path.join(root, "handed-to-" + b)
            os.mkdir(inbound[b])
            other = [o for o in BOARDS if o != b][0]
            shutil.copy(outbound[other], inbound[b])
    for b in BOARDS:
        files = [os.path.join(inbound[b], n) for n in os.listdir(inbound[b])]
        other = [o for o in BOARDS if o != b][0]
        check(len(files) == 1 and open(files[0], "rb").read() == sent[other], "%s did not receive %s's packet whole" % (b, other))
        r = admin(dirs[b], "league", "import", *files)
        check(b"taken" in r.stdout, "%s's import: %r" % (b, r.stdout))

    bulletins = {b: admin(dirs[b], "league", "bulletin", "--ascii", "--top", "50").stdout.decode("ascii") for b in BOARDS}
    check(bulletins["alpha"] == bulletins["bravo"], "the boards disagree:\n%s\n%s" % (bulletins["alpha"], bulletins["bravo"]))
    rows = [l.split() for l in bulletins["alpha"].split("\r\n") if l[:5].strip().isdigit()]
    shown = {" ".join(r[1:3]): (int(r[0]), int(r[-2])) for r in rows}
    check(set(shown) == set(scores), "the league shows %r, the games were %r" % (shown, scores))
    for caller, score in scores.items():
        check(shown[caller][1] == score, "%s: %d in the league, %d played" % (caller, shown[caller][1], score))
    totals = [t for _, t in sorted(shown.values())]
    check(totals == sorted(totals, reverse=True), "not ranked by score: %r" % shown)

    # Forged, replayed and cut packets: each refused with a line, the table as it was.
    table = os.path.join(dirs["alpha"], "league.dat")
    before = digest(table)
    good = sent["bravo"]
    first_player = good.index(b"\np ") + 3
    forged = good[:first_player] + b"9" + good[first_player:]
    cases = {"forged": forged, "replayed": open(stale, "rb").read(), "truncated": good[: len(good) * 2 // 3]}
    for what, data in cases.items():
        path = os.path.join(root, what + ".mcl")
        with open(path, "wb") as f:
            f.write(data)
        r = admin(dirs["alpha"], "league", "import", path, ok=False)
        check(r.returncode == 1 and b"refused" in r.stderr, "%s packet: %d %r" % (what, r.returncode, r.stderr))
        check(digest(table) == before, "the %s packet changed the league table" % what)
        print("%s packet: %s" % (what, r.stderr.decode().strip()))

    # The web page, in a real browser.
    page = os.path.join(root, "league.html")
    admin(dirs["alpha"], "league", "bulletin", "--html", "-o", page)
    top = max(scores, key=lambda c: (scores[c], [-ord(ch) for ch in c]))
    in_browser(page, top, root)


def in_browser(page, top, root):
    chromium = shutil.which("chromium") or shutil.which("chromium-browser")
    check(chromium is not None, "chromium is not installed (tools/deps.sh test installs it)")
    flags = ["--headless", "--no-sandbox", "--disable-gpu", "--disable-quic", "--no-first-run",
             "--disable-background-networking", "--disable-component-update", "--disable-sync",
             "--enable-logging=stderr", "--v=0"]
    profile = tempfile.mkdtemp(prefix="mosscard-chromium-")
    on_cleanup(remove_tree, profile)
    url = "file://" + page
    dom = subprocess.run([chromium] + flags + ["--user-data-dir=" + profile, "--dump-dom", url],
                         capture_output=True, text=True, timeout=90)
    check(dom.returncode == 0, "chromium could not load the page: %s" % dom.stderr[-2000:])
    errors = [l for l in dom.stderr.splitlines() if "CONSOLE" in l or "net::ERR" in l or "Uncaught" in l]
    check(not errors, "the page loaded with errors: %r" % errors)
    first = dom.stdout.find('<td class="alias">')
    check(first >= 0 and dom.stdout[first:].startswith('<td class="alias">%s</td>' % top),
          "the page's first player is not %s:\n%s" % (top, dom.stdout[:3000]))
    shot = os.path.join(root, "league.png")
    s = subprocess.run([chromium] + flags + ["--user-data-dir=" + profile, "--window-size=1000,640",
                                             "--screenshot=" + shot, url], capture_output=True, text=True, timeout=90)
    check(s.returncode == 0 and os.path.exists(shot), "no screenshot: %s" % s.stderr[-2000:])
    with open(shot, "rb") as f:
        check(f.read(8) == b"\x89PNG\r\n\x1a\n", "the screenshot is not a PNG")
    keep = os.environ.get("LEAGUE_SCREENSHOT")
    if keep:
        shutil.copy(shot, keep)


if __name__ == "__main__":
    sys.exit(run([("two boards exchange packets and agree; forgeries refused; the page in a browser", two_boards_agree)]))
