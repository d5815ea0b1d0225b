#!/usr/bin/env bash
# Installs the build into a staging folder as a distribution does (prefix /usr) and compares the files
# laid out, with their modes, to the expected listing; the icons must have the size their folder names.
# usage: check-stage.sh BUILD-DIR STAGE-DIR EXPECTED-LISTING
set -euo pipefail
build=$1 stage=$2 expected=$3
rm -rf "$stage"
DESTDIR=$stage cmake --install "$build" --prefix /usr >/dev/null

cd "$stage"
actual=$(find . -mindepth 1 \( -type f -o -type l \) -printf '%m %P\n' | LC_ALL=C sort)
if ! diff -u <(grep -v '^#' "$expected" | LC_ALL=C sort) <(echo "$actual"); then
    echo "the staged files (+) differ from $expected (-)"
    exit 1
fi
odd_dirs=$(find . -mindepth 1 -type d ! -perm 755 -printf '%m %P\n')
[ -z "$odd_dirs" ] || { echo "folders not of mode 755:"; echo "$odd_dirs"; exit 1; }

for icon in usr/share/icons/hicolor/*/apps/valdrine.png; do
    size=${icon#usr/share/icons/hicolor/}
    size=${size%%/*}
    file -b "$icon" | grep -q "^PNG image data, ${size/x/ x }," || { echo "$icon: $(file -b "$icon")"; exit 1; }
done
echo "staged in $stage:"
echo "$actual"
