#!/usr/bin/env bash
# Installs every Debian package that building, running and testing Velkor needs.
# Idempotent: quiet and quick when everything is already there.
set -euo pipefail

packages=(
  build-essential cmake ninja-build ccache pkg-config lld
  libsqlite3-dev libssl-dev libcurl4-openssl-dev nlohmann-json3-dev
  libqrencode-dev libcairo2-dev libpango1.0-dev libfontconfig-dev fonts-wqy-microhei
  libsdl2-dev libx11-dev libicu-dev liblitehtml-dev libgumbo-dev libstb-dev libsecret-1-dev
  libcpp-httplib-dev libgtest-dev libgmock-dev libbenchmark-dev libexpat1-dev zlib1g-dev libpng-dev libzbar-dev
  openssl jq tzdata
  xvfb xauth xdotool dbus gnome-keyring
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO="sudo"
echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
