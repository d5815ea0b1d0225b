#!/usr/bin/env bash
# The package's fields and files: its library dependencies computed by dpkg-shlibdeps and the fonts and Qt's
# French texts named beside them, Qt's Wayland plugin recommended, the files of the staged install owned by
# root with the same modes, and a stripped program.
# usage: check-deb.sh DEB-DIR EXPECTED-LISTING
set -euo pipefail
deb=$(echo "$1"/valdrine_*.deb)
expected=$2
failures=0
fail() { echo "$*"; failures=$((failures + 1)); }

field() { dpkg-deb --field "$deb" "$1"; }
[ "$(field Package)" = valdrine ] || fail "Package: $(field Package)"
[ "$(field Version)" = 1.0.0.0 ] || fail "Version: $(field Version)"
[ "$(field Architecture)" = "$(dpkg --print-architecture)" ] || fail "Architecture: $(field Architecture)"
[ "$(field Section)" = graphics ] || fail "Section: $(field Section)"

depends=$(field Depends)
echo "Depends: $depends"
IFS=',' read -r -a relations <<<"$depends"
has() { printf '%s\n' "${relations[@]}" | sed 's/^ *//' | grep -Eq "^$1( \(|$)"; }
# Libraries only dpkg-shlibdeps writes with their version bounds, and the packages no library records.
for library in libc6 libstdc\\+\\+6 libqt6core6 libqt6gui6 libqt6widgets6; do
    has "$library" || fail "Depends lacks $library"
    printf '%s\n' "${relations[@]}" | grep -Eq "^ *$library \(>= " || fail "$library has no computed version bound"
done
for package in fonts-crosextra-carlito fonts-liberation qt6-translations-l10n; do
    has "$package" || fail "Depends lacks $package"
done
[ "$(field Recommends)" = qt6-wayland ] || fail "Recommends: $(field Recommends)"

contents=$(mktemp -d)
trap 'rm -rf "$contents"' EXIT
dpkg-deb --extract "$deb" "$contents"
actual=$(cd "$contents" && find . -mindepth 1 \( -type f -o -type l \) -printf '%m %P\n' | LC_ALL=C sort)
diff -u <(grep -v '^#' "$expected" | LC_ALL=C sort) <(echo "$actual") || fail "the package's files (+) differ from $expected (-)"
owners=$(dpkg-deb --contents "$deb" | awk '{print $2}' | sort -u)
[ "$owners" = root/root ] || fail "owners in the package: $owners"

program=$(file -b "$contents/usr/bin/valdrine")
echo "usr/bin/valdrine: $program"
grep -q 'ELF 64-bit.*, stripped$' <<<"$program" || fail "usr/bin/valdrine is not a stripped ELF program"

[ "$failures" -eq 0 ] || exit 1
echo "$deb: fields and contents as expected"
