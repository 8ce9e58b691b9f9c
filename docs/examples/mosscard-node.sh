#!/bin/sh
# One telnet caller per run, on standard input and output: what systemd starts for each
# connection of a socket with Accept=yes (StandardInput=socket), or inetd for a "nowait" service.
#
#   mosscard-node.sh DOOR_DIR [INSTANCE]
#
# It plays the BBS's part: a drop-file directory of its own holding DOOR32.SYS (comm type 2,
# the socket on descriptor 0), a node configuration in the door directory naming it (a name of
# its own, MCARDNODE<number>.CNF, so a sysop's MCARDn.CNF is never touched), and the telnet
# options a BBS asks a client for. Then it runs the door on the socket and removes what it
# made, and nothing else.
# Without a BBS there is no log-on: every caller plays as $MOSSCARD_CALLER.
set -eu
door_dir=${1:?usage: mosscard-node.sh DOOR_DIR [INSTANCE]}
door_dir=$(cd "$door_dir" && pwd)  # its files are named so after the door starts there too
instance=${2:-$$}
door=${MOSSCARD:-mosscard}
caller=${MOSSCARD_CALLER:-TELNET CALLER}
minutes=${MOSSCARD_MINUTES:-60}
# The callers' character set: auto asks each caller's terminal (UTF-8 or code page 437); cp437
# or utf8 forces one for every caller.
charset=${MOSSCARD_CHARSET:-auto}

# systemd's instance names begin with the connection's number: nodes 2 to 999 in turn.
number=${instance%%-*}
case $number in '' | *[!0-9]*) number=$$ ;; esac
node=$((number % 998 + 2))

drop=$(mktemp -d "${TMPDIR:-/tmp}/mosscard-node$node.XXXXXX")
screen="$door_dir/screen.$(printf %03d "$node")"  # the door's temporary screen file for this node
config='' config_id='' screen_ours=''
# Only what this run made goes at the end: the drop directory, the configuration if it is still
# the file made here, and the screen file if none stood there before the door ran.
tidy() {
	rm -rf "$drop"
	if [ -n "$config_id" ] && [ "$(stat -c %d.%i "$config" 2>/dev/null)" = "$config_id" ]; then rm -f "$config"; fi
	if [ -n "$screen_ours" ]; then rm -f "$screen"; fi
}
trap tidy EXIT
trap 'exit 129' HUP
trap 'exit 141' PIPE  # a caller gone before the telnet options are sent
trap 'exit 143' TERM
[ -e "$screen" ] || [ -L "$screen" ] || screen_ours=1

crlf() { for line in "$@"; do printf '%s\r\n' "$line"; done; }
# The node's configuration under a name of its own, never one a sysop gives his nodes
# (MCARDn.CNF): upper case and digits, as the door looks names up, created only where nothing
# stands (noclobber creates exclusively).
n=$$
while :; do
	config="$door_dir/MCARDNODE$n.CNF"
	if [ ! -e "$config" ] && [ ! -L "$config" ] &&
		(set -C; crlf "$drop" "MOSSCARD TELNET NODE" 0 0 STANDARD 0 0 0 Sysop DOOR32.SYS 0 0 "$minutes" 99 >"$config") 2>/dev/null; then
		config_id=$(stat -c %d.%i "$config")
		break
	fi
	n=$((n + 1))
	[ "$n" -lt $(($$ + 1000)) ] || { echo "mosscard-node.sh: no free configuration name in $door_dir" >&2; exit 1; }
done
crlf 2 0 38400 "MOSSCARD TELNET NODE" 0 "$caller" "$caller" 10 "$minutes" 1 "$node" >"$drop/DOOR32.SYS"

# IAC WILL ECHO, IAC WILL SGA, IAC DO SGA, IAC WILL BINARY, IAC DO BINARY: the door echoes,
# nobody waits for go-ahead, bytes pass as they are. The client's answers reach the door's
# telnet layer, which takes them as answers, not keys.
printf '\377\373\001\377\373\003\377\375\003\377\373\000\377\375\000'

cd "$door_dir"
"$door" "${config##*/}" --socket 0 --charset "$charset"
