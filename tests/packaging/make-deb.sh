#!/usr/bin/env bash
# Makes the Debian package from a configured and built tree with CPack, into a folder of its own.
# usage: make-deb.sh BUILD-DIR OUTPUT-DIR
set -euo pipefail
build=$1 out=$2
rm -rf "$out"
mkdir -p "$out"
cpack --config "$build/CPackConfig.cmake" -G DEB -B "$out" >"$out/cpack.log" 2>&1 || { cat "$out/cpack.log"; exit 1; }
debs=("$out"/valdrine_*.deb)
[ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || { echo "expected one valdrine_*.deb in $out"; ls -l "$out"; exit 1; }
echo "made ${debs[0]}"
