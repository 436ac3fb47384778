#!/usr/bin/env bash
# Installs the Debian packages the build needs, when any is missing. While
# another installation holds the package manager's lock, apt-get waits for
# it (YLIB_APT_LOCK_WAIT seconds, 300 by default) and then the script says
# which process holds it.
set -euo pipefail
packages=(cmake ninja-build ccache g++ libgtest-dev libgmock-dev libbenchmark-dev
  zlib1g-dev libbz2-dev libpng-dev libfreetype-dev libflac-dev fonts-dejavu-core fonts-dejavu-extra
  libssl-dev libexpat1-dev libfftw3-dev libcairo2-dev pkg-config python3
  libx11-dev libxtst-dev xvfb xauth lld)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

wait_seconds=${YLIB_APT_LOCK_WAIT:-300}
# The package manager's locks, and the processes that hold one open.
lock_holders() {
  local locks=(/var/lib/dpkg/lock-frontend /var/lib/dpkg/lock /var/lib/apt/lists/lock /var/cache/apt/archives/lock)
  local fd target pid lock
  for fd in /proc/[0-9]*/fd/*; do
    target=$(readlink "$fd" 2>/dev/null) || continue
    for lock in "${locks[@]}"; do
      if [ "$target" = "$lock" ]; then
        pid=${fd#/proc/}
        pid=${pid%%/*}
        echo "$lock is held by process $pid: $(tr '\0\n' '  ' <"/proc/$pid/cmdline" 2>/dev/null)"
      fi
    done
  done | sort -u
}
SUDO=()
[ "$(id -u)" -ne 0 ] && SUDO=(sudo)
# apt-get, tried again while another installation holds the lock (apt-get
# itself waits only for some of its locks), until the time is up.
apt_get() {
  local output status deadline=$((SECONDS + wait_seconds)) told=0
  while :; do
    status=0
    output=$(DEBIAN_FRONTEND=noninteractive "${SUDO[@]}" apt-get -o DPkg::Lock::Timeout="$wait_seconds" "$@" 2>&1) ||
      status=$?
    if [ "$status" -eq 0 ] || ! grep -q "Could not get lock\|Unable to acquire\|Unable to lock" <<<"$output"; then
      [ -n "$output" ] && echo "$output"
      return "$status"
    fi
    if [ "$SECONDS" -ge "$deadline" ]; then
      echo "$output" >&2
      echo "deps: the package manager stayed busy for ${wait_seconds} s:" >&2
      local holders
      holders=$("${SUDO[@]}" bash -c "$(declare -f lock_holders); lock_holders" 2>/dev/null || true)
      echo "${holders:-deps: no process holds its locks any more; run the command again}" >&2
      return "$status"
    fi
    [ "$told" -eq 1 ] || echo "deps: another installation holds the package manager's lock; waiting for it"
    told=1
    sleep 5
  done
}
echo "installing: ${missing[*]}"
apt_get update -qq
apt_get install -y -qq --no-install-recommends "${missing[@]}"
