#!/usr/bin/env bash
# Installs the Debian packages the build needs, quietly and only those that are missing.
# Usage: tools/setup-deps.sh [extra-package ...]
# When another install holds the package manager's locks (a ./test started beside a ./run, an upgrade
# running), it waits for them up to BRIVANE_APT_WAIT seconds (default 600) rather than failing at once.
set -euo pipefail
packages=(cmake ninja-build g++ juce-modules-source-data libfreetype-dev libbrotli-dev libpng-dev libjpeg-dev zlib1g-dev
  libminizip-dev fontconfig-config fonts-liberation2 fonts-dejavu-core libgtest-dev libgmock-dev libbenchmark-dev qpdf
  poppler-utils python3 python3-openpyxl pngcheck "$@")
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
echo "installing: ${missing[*]}" >&2
sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
export DEBIAN_FRONTEND=noninteractive LC_ALL=C
wait_limit="${BRIVANE_APT_WAIT:-600}"
deadline=$(( $(date +%s) + wait_limit ))

# Runs apt-get with its arguments; while it fails for a lock another process holds, tries again until
# the deadline, having said once what it waits for. apt-get's own DPkg::Lock::Timeout covers only the
# dpkg lock of an install (apt-get update gives up at once on the lists lock), hence one loop for both;
# a run refused for a lock has changed nothing.
apt_get() {
  local errors told=""
  errors="$(mktemp)"
  while :; do
    if $sudo apt-get "$@" 2>"$errors"; then
      rm -f "$errors"
      return 0
    fi
    if ! grep -q "Could not get lock\|Unable to lock\|Unable to acquire the dpkg frontend lock" "$errors"; then
      cat "$errors" >&2
      rm -f "$errors"
      return 1
    fi
    if [ "$(date +%s)" -ge "$deadline" ]; then
      grep "Could not get lock" "$errors" | head -n 1 >&2 || true
      echo "setup-deps: another install still holds the package manager's lock after ${wait_limit} s;" \
        "run the command again once it has finished (BRIVANE_APT_WAIT sets the wait in seconds)" >&2
      rm -f "$errors"
      return 1
    fi
    if [ -z "$told" ]; then
      echo "setup-deps: another install holds the package manager's lock; waiting for it (up to ${wait_limit} s)" >&2
      told=1
    fi
    sleep 2
  done
}

apt_get update -qq >&2
apt_get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
