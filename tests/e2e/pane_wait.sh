# Sourced by the tmux end-to-end scripts, which define `pane NAME` (what that terminal shows).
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
