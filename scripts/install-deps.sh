#!/usr/bin/env bash
# Installs the Debian packages that building (and, with "test", testing) needs, when any is missing.
set -euo pipefail

packages=(cmake ninja-build g++ pkg-config qt6-base-dev qt6-base-dev-tools qt6-translations-l10n
    fonts-crosextra-carlito fonts-liberation fonts-dejavu-core)
if [ "${1:-}" = test ]; then
    packages+=(libgtest-dev libbenchmark-dev xvfb xauth xdotool xclip x11-utils metacity imagemagick python3
        clang libclang-rt-14-dev
        desktop-file-utils appstream lintian binutils-mingw-w64-x86-64 dpkg-dev file
        at-spi2-core python3-pyatspi dbus-daemon
        g++-mingw-w64-x86-64-posix wine wine64 g++-aarch64-linux-gnu qemu-user libstb-dev
        sway xwayland x11-xserver-utils wl-clipboard grim qt6-wayland libwayland-dev libwayland-bin
        libgdk-pixbuf-2.0-dev libmagickwand-6.q16-dev libwmf-bin fonts-urw-base35 inkscape)
elif [ "${1:-}" = package ]; then
    packages+=(dpkg-dev)
elif [ "${1:-}" = windows ]; then
    packages+=(nsis)
elif [ "${1:-}" = windows-check ]; then
    # Wine's fonts: without them its windows platform draws the text of edit boxes blank.
    packages+=(wine wine64 fonts-wine xvfb xauth xdotool x11-utils imagemagick tesseract-ocr unzip
        binutils-mingw-w64-x86-64)
fi

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installation des paquets manquants : ${missing[*]}"
sudo=()
[ "$(id -u)" -eq 0 ] || sudo=(sudo)
"${sudo[@]}" apt-get update -qq
DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
