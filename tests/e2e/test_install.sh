#!/usr/bin/env bash
# make install's work staged under a DESTDIR; mosscard-admin init lays a door directory out from
# what was installed; the installed door starts a local game on a real terminal (tmux), and the
# installed mosscard-admin reads the visit it logged.
#   $1 = the built mosscard (its build directory is installed), $2 = the shipped data directory
set -u
BUILD=$(dirname "$(realpath "$1")")
DATA=$(realpath "$2")
WORK=$(mktemp -d)
SOCKET="mosscard-install-$$"
t() { tmux -L "$SOCKET" "$@"; }
cleanup() {
  t kill-server >/dev/null 2>&1
  rm -f "${TMUX_TMPDIR:-/tmp}/tmux-$(id -u)/$SOCKET"
  [ -n "${KEEP:-}" ] && echo "kept $WORK" || rm -rf "$WORK"
}
trap cleanup EXIT
fail() {
  echo "FAIL: $*"
  [ -f "$WORK/pane" ] && sed 's/^/| /' "$WORK/pane"
  exit 1
}

# 1. Installed under DESTDIR=stage with PREFIX=/usr/local, as `make install` does.
DESTDIR="$WORK/stage" cmake --install "$BUILD" --prefix /usr/local >"$WORK/install.log" 2>&1 ||
  fail "cmake --install: $(cat "$WORK/install.log")"
P="$WORK/stage/usr/local"
for f in bin/mosscard bin/mosscard-admin share/man/man6/mosscard.6 share/man/man8/mosscard-admin.8; do
  [ -s "$P/$f" ] || fail "not installed: $f"
done
[ -x "$P/bin/mosscard" ] && [ -x "$P/bin/mosscard-admin" ] && [ -x "$P/libexec/mosscard/mosscard-node.sh" ] ||
  fail "the programs are not installed executable"
[ -s "$P/share/doc/mosscard/reference.md" ] || fail "the sysop's reference is not installed"
(cd "$DATA" && find . -path ./screens -prune -o -type f -print) | while read -r f; do
  cmp -s "$DATA/$f" "$P/share/mosscard/$f" || { echo "FAIL: share/mosscard/$f differs from data/$f"; exit 1; }
done || exit 1

# 2. A door directory from the installed data, found beside the installed bin/.
env -u MOSSCARD_DATADIR "$P/bin/mosscard-admin" init "$WORK/door" >"$WORK/init.log" 2>&1 ||
  fail "init: $(cat "$WORK/init.log")"
for f in MCARD01.CNF mcard.cnf page.ctl graphic.ndx graphic.dat ansi.hlp samples/DOOR32.SYS; do
  cmp -s "$P/share/mosscard/$f" "$WORK/door/$f" || fail "init did not lay out $f"
done
printf 'the sysop edited this\r\n' >>"$WORK/door/page.ctl"
cp "$WORK/door/page.ctl" "$WORK/page.edited"
env -u MOSSCARD_DATADIR "$P/bin/mosscard-admin" -d /nonexistent init "$WORK/door" >"$WORK/init2.log" 2>&1 ||
  fail "second init: $(cat "$WORK/init2.log")"
grep -q ": 0 files laid out" "$WORK/init2.log" || fail "second init laid files out again: $(cat "$WORK/init2.log")"
cmp -s "$WORK/page.edited" "$WORK/door/page.ctl" || fail "init overwrote an edited file"

# 3. The installed door, started locally in an 80x25 terminal, reaches the board; F8 ends it.
t new-session -d -x 80 -y 25 -c "$WORK/door" \
  "env TERM=screen LANG=C.UTF-8 '$P/bin/mosscard' LOCAL; echo \$? > '$WORK/door.exit'" \; set-option -w remain-on-exit on ||
  fail "tmux did not start"
pane() { t capture-pane -p -t 0 >"$WORK/pane" 2>/dev/null; cat "$WORK/pane"; }
. "$(dirname "$0")/pane_wait.sh"
# Waits for the pane to show what the door says next, then types the keys that answer it.
expect() {
  local pattern=$1
  shift
  wait_pane 0 "$pattern" 200 || fail "the installed door never showed: $pattern"
  [ $# -eq 0 ] || t send-keys -t 0 "$@"
}
expect 'Enter Your Name' -l "INSTALL TEST"
expect 'INSTALL TEST' Enter
expect 'Is This Correct' y
expect 'Use An Alias' n
expect 'Press \[Any Key\]' Enter
expect 'ANSI MUSIC' n
expect 'Press \[Any Key\]' Enter
expect 'Score For This Round' F8
# The status comes through a file: tmux may call the pane dead before it has the status.
for ((i = 0; i < 200; i++)); do
  [ -s "$WORK/door.exit" ] && break
  sleep 0.1
done
[ "$(cat "$WORK/door.exit" 2>/dev/null)" = 0 ] ||
  fail "the installed door did not end with status 0 after F8"

# 4. The installed tool reads the visit the installed door logged.
"$P/bin/mosscard-admin" -d "$WORK/door" visits >"$WORK/visits" 2>&1 || fail "visits: $(cat "$WORK/visits")"
grep -q "^    1  INSTALL TEST " "$WORK/visits" || fail "the visit is not listed: $(cat "$WORK/visits")"
echo "PASSED: installed, laid out, played locally"
