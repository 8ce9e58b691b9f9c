#!/usr/bin/env bash
# The sysop's local screen on a real terminal (tmux, 80x25): the door draws its screen there,
# ends on the keyboard, on SIGTERM and on a fatal signal, and every time leaves the terminal as
# it found it: same tty modes, alternate screen left, cursor shown, a shell that echoes again.
#   $1 = the built mosscard, $2 = the shipped data directory
set -u

. "$(dirname "$0")/pane_wait.sh"
start_tmux_script local "$@"

# One tmux server per case, each with its own terminal type: t NAME tmux-arguments...
t() {
    local name=$1
    shift
    tmux -u -L "$SOCKET-$name" -f "$WORK/$name.tmux.conf" "$@"
}
cleanup() {
    local name
    for name in key term fatal; do
        t "$name" kill-server >/dev/null 2>&1
        rm -f "${TMUX_TMPDIR:-/tmp}/tmux-$(id -u)/$SOCKET-$name"  # tmux leaves the socket file
    done
    [ -n "${KEEP:-}" ] && echo "kept $WORK" || rm -rf "$WORK"
}
trap cleanup EXIT

pane() { t "$1" capture-pane -p -t "$1" 2>/dev/null; }
flag() { t "$1" display -p -t "$1" "#{$2}" 2>/dev/null; }
# What the door wrote to the terminal, escape sequences removed.
written() { LC_ALL=C sed 's#\x1b\[[0-?]*[ -/]*[@-~]##g; s#\x1b[()*+][ -~]##g; s#\x1b[ -/]*[0-~]##g' "$WORK/$1.raw" 2>/dev/null; }

fail() {
    local name=$1
    shift
    echo "FAIL [$name]: $*"
    echo "--- pane (alternate screen: $(flag "$name" alternate_on), cursor shown: $(flag "$name" cursor_flag)) ---"
    pane "$name" | sed 's/^/| /'
    echo "--- last text the door wrote ---"
    written "$name" | tail -c 1500 | tr -d '\r' | g -v '^[[:space:]]*$' | tail -n 20 | sed 's/^/> /'
    echo "---"
    FAILED=1
}

# A fresh door directory and a plain shell (no line editing, so it relies on the tty's own
# echo and line mode) in a detached 80x25 terminal; everything the pane shows is also recorded.
start_case() {
    local name=$1 term=$2
    mkdir -p "$WORK/$name"
    cp -r "$DATA"/. "$WORK/$name/"
    printf 'set -g default-terminal %s\n' "$term" >"$WORK/$name.tmux.conf"
    t "$name" new-session -d -s "$name" -x 80 -y 25 -c "$WORK/$name" \
        "env -i TERM=\"\$TERM\" PATH='$PATH' HOME='$WORK' LANG=C.UTF-8 PS1='$ ' sh" || return 1
    t "$name" pipe-pane -t "$name" -o "cat >> '$WORK/$name.raw'"
    wait_pane "$name" '^\$' 50 || return 1
    # The door runs under a pid we know; its exit status and the tty modes before and after
    # are left in files.
    t "$name" send-keys -t "$name" -l "ulimit -c 0; stty -g > tty.before; sh -c 'echo \$\$ > door.pid; exec \"\$0\" LOCAL' $(printf %q "$MOSSCARD"); echo \"EXIT=\$?\"; stty -g > tty.after"
    t "$name" send-keys -t "$name" Enter
}

# The door's first screen is up and waits for the sysop's name: the local log-in.
wait_door_screen() {
    wait_pane "$1" 'Enter Your Name' 150 && [ "$(flag "$1" alternate_on)" = 1 ]
}

door_pid() { cat "$WORK/$1/door.pid" 2>/dev/null; }
door_running() { local p; p=$(door_pid "$1") && [ -n "$p" ] && kill -0 "$p" 2>/dev/null; }

# After the door: its exit status, and the terminal exactly as before.
check_restored() {
    local name=$1 want_status=$2
    if ! wait_pane "$name" '^EXIT=[0-9]+$' 100; then
        if door_running "$name"; then
            fail "$name" "the door did not end"
        else
            fail "$name" "the door ended but the shell's output does not show normally: terminal not restored"
        fi
        return
    fi
    local status
    status=$(pane "$name" | sed -n 's/^EXIT=\([0-9][0-9]*\)$/\1/p' | tail -n 1)
    [ "$status" = "$want_status" ] || fail "$name" "exit status $status, expected $want_status"
    wait_pane "$name" '^\$ *$' 30 || true
    [ "$(flag "$name" alternate_on)" = 0 ] || fail "$name" "the alternate screen was not left"
    [ "$(flag "$name" cursor_flag)" = 1 ] || fail "$name" "the cursor was left hidden"
    if ! cmp -s "$WORK/$name/tty.before" "$WORK/$name/tty.after"; then
        fail "$name" "tty modes changed: before $(cat "$WORK/$name/tty.before" 2>/dev/null) after $(cat "$WORK/$name/tty.after" 2>/dev/null)"
    fi
    # Kill whatever a key sent late left on the shell's line, then type a command: with the tty in
    # its own modes again it is echoed as typed and runs on Enter.
    t "$name" send-keys -t "$name" C-u
    t "$name" send-keys -t "$name" -l "echo READY"
    t "$name" send-keys -t "$name" Enter
    if ! wait_pane "$name" '^READY$' 50 || ! pane "$name" | g -qE '^\$ echo READY$'; then
        fail "$name" "the shell does not echo and run a typed command after the door"
    fi
}

# 1. Keys end the call through "Returning to"; the screen is drawn in colour and without
#    clearing the terminal again. (8-colour terminal: bright colours are bold.)
case_key() {
    local name=key
    start_case "$name" screen-bce || { fail "$name" "tmux did not start"; return; }
    if ! wait_door_screen "$name"; then
        fail "$name" "the door's screen did not appear"
        return
    fi
    # The PC's colours reach the terminal, blue as blue (the PC and ANSI number blue and red the
    # other way round), and bright white as bold on this 8-colour terminal.
    local title banner
    title=$(t "$name" capture-pane -p -e -t "$name" | g -a 'MOSSCARD v1.0' | head -n 1)
    [[ "$title" == *$'\e[34m\e[47m'*'MOSSCARD v1.0'* ]] ||
        fail "$name" "the title bar is not blue on grey: $(printf %q "$title")"
    banner=$(t "$name" capture-pane -p -e -t "$name" | g -a 'PLAYING IN LOCAL MODE' | head -n 1)
    [[ "$banner" == *$'\e[1m\e[37m\e[45m'*'PLAYING IN LOCAL MODE'* ]] ||
        fail "$name" "the banner is not bright white on magenta: $(printf %q "$banner")"
    # A typed letter lands in the name field; F8, the sysop's key, ends the call from there.
    t "$name" send-keys -t "$name" x
    wait_pane "$name" 'X▒' 50 || fail "$name" "the typed key did not reach the name field"
    t "$name" send-keys -t "$name" F8
    wait_pane "$name" '^EXIT=[0-9]+$' 100 || fail "$name" "F8 did not end the call"
    written "$name" | g -q 'Returning to' || fail "$name" "\"Returning to\" was not shown"
    local clears
    clears=$(g -a -o -F "$(tput -T screen-bce clear)" "$WORK/$name.raw" | wc -l)
    [ "$clears" -le 1 ] || fail "$name" "the terminal was cleared $clears times (flicker)"
    check_restored "$name" 0
}

# 2. SIGTERM to a door waiting for a key: a lost carrier, exit status 0.
#    (16-colour terminal this time.)
case_sigterm() {
    local name=term
    start_case "$name" tmux-256color || { fail "$name" "tmux did not start"; return; }
    if ! wait_door_screen "$name"; then
        fail "$name" "the door's screen did not appear"
        return
    fi
    kill -TERM "$(door_pid "$name")"
    check_restored "$name" 0
    written "$name" | g -q 'Lost Carrier!' || fail "$name" "\"Lost Carrier!\" was not shown"
}

# 3. A fatal signal: the door dies of it, but the terminal is handed back first.
case_fatal() {
    local name=fatal
    start_case "$name" tmux-256color || { fail "$name" "tmux did not start"; return; }
    if ! wait_door_screen "$name"; then
        fail "$name" "the door's screen did not appear"
        return
    fi
    kill -SEGV "$(door_pid "$name")"
    check_restored "$name" 139
}

SECONDS=0
case_key
case_sigterm
case_fatal
echo "local screen e2e: ${SECONDS}s"
if [ $FAILED -ne 0 ]; then
    echo "FAILED"
    exit 1
fi
echo "PASSED"
