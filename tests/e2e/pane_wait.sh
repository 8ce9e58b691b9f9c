# Sourced by the tmux end-to-end scripts, which define `pane NAME` (what that terminal shows).

# What every one of them starts from: MOSSCARD and DATA from its arguments (the built door, the
# shipped data directory), a scratch WORK directory, a tmux SOCKET name of its own, a UTF-8
# locale outside any tmux, and FAILED=0.
#   start_tmux_script NAME "$@"
start_tmux_script() {
    MOSSCARD=$(realpath "$2")
    DATA=$(realpath "$3")
    command -v tmux >/dev/null || { echo "FAIL: tmux is not installed (tools/deps.sh installs it)"; exit 1; }
    WORK=$(mktemp -d)
    SOCKET="mosscard-$1-$$"
    export LANG=C.UTF-8
    unset LC_ALL LC_CTYPE TMUX
    FAILED=0
}

g() { LC_ALL=C grep "$@"; }

# Polls the pane for a pattern, up to $3 tenths of a second.
wait_pane() {
    local i
    for ((i = 0; i < $3; i++)); do
        pane "$1" | g -qE -- "$2" && return 0
        sleep 0.1
    done
    return 1
}
