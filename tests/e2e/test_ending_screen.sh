#!/usr/bin/env bash
# The sysop's terminal (tmux) when the door ends for a reason the sysop must act on, and when it
# is too small: the last screen stays readable after the door exits, the reason follows it on
# standard error and is one line in the door directory's error.log; a terminal below 80x25 says
# so, and everything is drawn again when it grows.
#   $1 = the built mosscard, $2 = the shipped data directory
set -u

. "$(dirname "$0")/pane_wait.sh"
start_tmux_script ending "$@"

t() { tmux -u -L "$SOCKET" -f /dev/null "$@"; }
cleanup() {
    t kill-server >/dev/null 2>&1
    rm -f "${TMUX_TMPDIR:-/tmp}/tmux-$(id -u)/$SOCKET"  # tmux leaves the socket file
    [ -n "${KEEP:-}" ] && echo "kept $WORK" || rm -rf "$WORK"
}
trap cleanup EXIT
pane() { t capture-pane -p -J -t "$1" 2>/dev/null; }  # wrapped lines joined
fail() {
    echo "FAIL [$1]: $2"
    pane "$1" | sed 's/^/| /'
    FAILED=1
}

# A door directory and a plain shell in a detached terminal of the given size; the door is
# started there with the given arguments.
start() {
    local name=$1 cols=$2 rows=$3
    shift 3
    mkdir -p "$WORK/$name"
    cp -r "$DATA"/. "$WORK/$name/"
    t new-session -d -s "$name" -x "$cols" -y "$rows" -c "$WORK/$name" \
        "env -i TERM=tmux-256color PATH='$PATH' HOME='$WORK' LANG=C.UTF-8 PS1='$ ' sh" || return 1
    wait_pane "$name" '^\$' 50 || return 1
    t send-keys -t "$name" -l "$(printf %q "$MOSSCARD") $*; echo EXIT=\$?"
    t send-keys -t "$name" Enter
}

# 1. The drop file names a line the door cannot open: the message, and why, stay on the screen.
case_ending() {
    local name=ending
    mkdir -p "$WORK/$name"
    # DOOR32.SYS: a serial line on descriptor 7, which the door was not given.
    printf '1\r\n7\r\n38400\r\nMOSS BBS\r\n1\r\nJohn Doe\r\nJD\r\n10\r\n60\r\n1\r\n3\r\n' >"$WORK/$name/DOOR32.SYS"
    start "$name" 80 25 || { fail "$name" "tmux did not start"; return; }
    wait_pane "$name" '^EXIT=[0-9]+$' 100 || { fail "$name" "the door did not end"; return; }
    local shown
    shown=$(pane "$name")
    g -q 'Could Not Initialize Communications Port' <<<"$shown" ||
        fail "$name" "the ending message is gone from the terminal"
    g -q 'DOOR32.SYS comm handle 7 is not an open descriptor' <<<"$shown" ||
        fail "$name" "the reason is not on the terminal"
    g -qE '^[0-9]{4}-[0-9]{2}-[0-9]{2} [0-9:]{8} node 3: Could Not Initialize Communications Port: DOOR32.SYS comm handle 7' <<<"$shown" ||
        fail "$name" "the error log's line was not written to standard error"
    local log="$WORK/$name/error.log"
    [ -f "$log" ] || { fail "$name" "no error.log in the door directory"; return; }
    [ "$(wc -l <"$log")" -eq 1 ] || fail "$name" "error.log holds $(wc -l <"$log") lines, not 1"
    g -qE '^[0-9]{4}-[0-9]{2}-[0-9]{2} [0-9:]{8} node 3: Could Not Initialize Communications Port: DOOR32.SYS comm handle 7 is not an open descriptor' "$log" ||
        fail "$name" "error.log says: $(cat "$log")"
}

# 2. An 80x24 terminal: the door says what it needs; grown to 80x25, the status lines appear.
case_small() {
    local name=small
    start "$name" 80 24 LOCAL || { fail "$name" "tmux did not start"; return; }
    wait_pane "$name" "needs 80x25; this terminal is 80x24" 100 ||
        { fail "$name" "no word of the size needed"; t send-keys -t "$name" F8; return; }
    # Past the local log-in the status lines are drawn; the second one is what this terminal lacks.
    t send-keys -t "$name" -l "TESTER"
    t send-keys -t "$name" Enter
    wait_pane "$name" 'Is This Correct' 50 && t send-keys -t "$name" y
    # The next question comes after the status lines are drawn.
    wait_pane "$name" 'Use An Alias' 50 || fail "$name" "the log-in did not go on"
    pane "$name" | g -q '\[End\]=Keys' && fail "$name" "a 24-row terminal shows the 25th row"
    t resize-window -t "$name" -x 80 -y 25
    wait_pane "$name" '\[End\]=Keys' 50 || fail "$name" "the second status line did not appear after the resize"
    pane "$name" | g -q 'needs 80x25' && fail "$name" "the size notice stayed after the resize"
    t send-keys -t "$name" F8
    wait_pane "$name" '^EXIT=0$' 100 || fail "$name" "the door did not end on F8"
}

SECONDS=0
case_ending
case_small
echo "ending screen e2e: ${SECONDS}s"
if [ $FAILED -ne 0 ]; then
    echo "FAILED"
    exit 1
fi
echo "PASSED"
