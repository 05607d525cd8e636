#!/usr/bin/env bash
# Installs the Debian packages Kelvara needs to build, run and test.
set -euo pipefail
packages=(
    build-essential cmake ninja-build pkg-config
    qt6-base-dev qt6-base-dev-tools libsqlite3-dev sqlite3 nlohmann-json3-dev
    libxcb1-dev libxcb-keysyms1-dev
    libgtest-dev libgmock-dev libbenchmark-dev
    dbus dbus-x11 xvfb xauth xdotool trayer x11-utils dunst python3 pci.ids clang-format xdg-utils dex
    fonts-droid-fallback
)
missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
