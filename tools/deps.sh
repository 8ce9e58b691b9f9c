#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, when the machine lacks them.
# As root it uses apt-get; otherwise it says in one line what to install.
set -euo pipefail
need=()
have() { dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q 'install ok installed'; }
for pkg in g++ cmake make pkg-config libncurses-dev libgtest-dev libtelnet-dev zlib1g-dev python3-pyte tmux locales clang libclang-rt-dev groff-base man-db systemd strace; do
  have "$pkg" || need+=("$pkg")
done
[ ${#need[@]} -eq 0 ] && exit 0
if [ "$(id -u)" -eq 0 ]; then
  echo "installing: ${need[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq >/dev/null
  apt-get install -y -qq --no-install-recommends "${need[@]}" >/dev/null
else
  echo "missing packages: please run: sudo apt-get install ${need[*]}" >&2
  exit 1
fi
