#!/bin/sh
# One telnet caller per run, on standard input and output: what systemd starts for each
# connection of a socket with Accept=yes (StandardInput=socket), or inetd for a "nowait" service.
#
#   mosscard-node.sh DOOR_DIR [INSTANCE]
#
# It plays the BBS's part: a drop-file directory of its own holding DOOR32.SYS (comm type 2,
# the socket on descriptor 0), a node configuration in the door directory naming it, and the
# telnet options a BBS asks a client for. Then it runs the door on the socket and cleans up
# after it, the node's temporary screen file included.
# Without a BBS there is no log-on: every caller plays as $MOSSCARD_CALLER.
set -eu
door_dir=${1:?usage: mosscard-node.sh DOOR_DIR [INSTANCE]}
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
config="$door_dir/MCARD$node.CNF"
screen="$door_dir/screen.$(printf %03d "$node")"  # the door's temporary screen file for this node
trap 'rm -rf "$drop" "$config" "$screen"' EXIT

crlf() { for line in "$@"; do printf '%s\r\n' "$line"; done; }
crlf "$drop" "MOSSCARD TELNET NODE" 0 0 STANDARD 0 0 0 Sysop DOOR32.SYS 0 0 "$minutes" 99 >"$config"
crlf 2 0 38400 "MOSSCARD TELNET NODE" 0 "$caller" "$caller" 10 "$minutes" 1 "$node" >"$drop/DOOR32.SYS"

# IAC WILL ECHO, IAC WILL SGA, IAC DO SGA, IAC WILL BINARY, IAC DO BINARY: the door echoes,
# nobody waits for go-ahead, bytes pass as they are. The client's answers reach the door's
# telnet layer, which takes them as answers, not keys.
printf '\377\373\001\377\373\003\377\375\003\377\373\000\377\375\000'

cd "$door_dir"
"$door" "MCARD$node.CNF" --socket 0 --charset "$charset"
