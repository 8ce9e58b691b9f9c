#!/usr/bin/env bash
# Installs the Debian packages a task needs, when the machine lacks them, without a word when
# nothing goes wrong. As root it uses apt-get; otherwise it says in one line what to install.
#   tools/deps.sh play   building the door and playing it
#   tools/deps.sh test   that, and the tests: GoogleTest, the terminal emulators, clang for
#                        fuzzing, the manual-page and systemd checkers, strace for a bench,
#                        binkd and chromium for the league e2e (a mail exchange, the web page)
set -euo pipefail
play=(g++ cmake make pkg-config libncurses-dev libtelnet-dev zlib1g-dev libsodium-dev locales)
test=(libgtest-dev python3-pyte tmux clang libclang-rt-dev groff-base man-db systemd strace binkd chromium)
case "${1:-test}" in
  play) want=("${play[@]}") ;;
  test) want=("${play[@]}" "${test[@]}") ;;
  *) echo "usage: tools/deps.sh [play|test]" >&2; exit 2 ;;
esac
need=()
have() { dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q 'install ok installed'; }
for pkg in "${want[@]}"; do
  have "$pkg" || need+=("$pkg")
done
[ ${#need[@]} -eq 0 ] && exit 0
if [ "$(id -u)" -ne 0 ]; then
  echo "missing packages: please run: sudo apt-get install ${need[*]}" >&2
  exit 1
fi
export DEBIAN_FRONTEND=noninteractive
log=$(mktemp)
trap 'rm -f "$log"' EXIT
if ! { apt-get update -qq && apt-get install -y -qq --no-install-recommends "${need[@]}"; } >"$log" 2>&1; then
  cat "$log" >&2
  echo "could not install: ${need[*]}" >&2
  exit 1
fi
