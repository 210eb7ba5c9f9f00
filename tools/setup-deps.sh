#!/usr/bin/env bash
# Installs the Debian packages the build needs, quietly and only those that are missing.
# Usage: tools/setup-deps.sh [extra-package ...]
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
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq >&2
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
