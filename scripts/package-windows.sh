#!/usr/bin/env bash
# Makes the two Windows packages in DIR, installing what it needs with apt-get:
#   valdrine-<version>-win64.zip    the program's folder, which runs where it is unpacked
#   valdrine-<version>-setup.exe    its installer, into Program Files\Valdrine (NSIS)
# Qt for Windows comes from scripts/build-qt-windows.sh, which builds it from Debian's source when its
# cache lacks it (once per machine); the program is then built with MinGW-w64, Release, with warnings as
# errors, in build-windows/ (or VALDRINE_BUILD_DIR), and installed through its own install rules
# (packaging/WindowsRuntime.cmake) into the folder that both packages hold.
#
#   scripts/package-windows.sh DIR
set -euo pipefail
[ $# -eq 1 ] || { echo "usage: $0 DIR" >&2; exit 2; }
mkdir -p "$1"
out=$(cd "$1" && pwd)
cd "$(dirname "$0")/.."
scripts/install-deps.sh windows

qt=$(scripts/build-qt-windows.sh | tail -n 1)
build=${VALDRINE_BUILD_DIR:-build-windows}
# The folder holds the program and what it loads side by side, as a Windows program's folder does.
"$qt/bin/qt-cmake" -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVALDRINE_WERROR=ON \
    -DVALDRINE_TESTS=OFF -DVALDRINE_BENCHMARKS=OFF -DCMAKE_INSTALL_BINDIR=. >/dev/null
cmake --build "$build"

name=$(sed -n 's/^set(CPACK_PACKAGE_FILE_NAME "\(.*\)")$/\1/p' "$build/CPackConfig.cmake")
stage=$(mktemp -d "${TMPDIR:-/tmp}/valdrine-package.XXXXXX")
trap 'rm -rf "$stage"' EXIT
folder=$stage/$name
cmake --install "$build" --prefix "$folder" --strip >/dev/null

rm -f "$out/$name.zip"
(cd "$stage" && cmake -E tar cf "$out/$name.zip" --format=zip "$name")

# The installer's lists, one line per file: each folder is made, then its files put in it; removing
# deletes the same files, then the folders deepest first, each only if it is empty.
files=$stage/files.nsh
removals=$stage/removals.nsh
winpath() { local p=${1#.}; p=${p#/}; p=${p//\//\\}; echo "\$INSTDIR${p:+\\$p}"; }
: >"$files"
: >"$removals"
while IFS= read -r dir; do
    echo "SetOutPath \"$(winpath "$dir")\"" >>"$files"
    while IFS= read -r file; do
        echo "File \"$folder/${file#./}\"" >>"$files"
        echo "Delete \"$(winpath "$file")\"" >>"$removals"
    done < <(cd "$folder" && find "$dir" -mindepth 1 -maxdepth 1 -type f | LC_ALL=C sort)
done < <(cd "$folder" && find . -type d | LC_ALL=C sort)
(cd "$folder" && find . -mindepth 1 -type d | LC_ALL=C sort -r) | while IFS= read -r dir; do
    echo "RMDir \"$(winpath "$dir")\"" >>"$removals"
done

version=$(sed -n 's/^set(CPACK_PACKAGE_VERSION "\(.*\)")$/\1/p' "$build/CPackConfig.cmake")
setup=$out/valdrine-$version-setup.exe
rm -f "$setup"
makensis -V2 -INPUTCHARSET UTF8 -DOUTDIR="$out" -DFILES="$files" -DREMOVALS="$removals" \
    "$build/packaging/valdrine.nsi" >&2
[ -f "$setup" ] || { echo "makensis made no $setup" >&2; exit 1; }
echo "$out/$name.zip"
echo "$setup"
