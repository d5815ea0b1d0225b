#!/usr/bin/env bash
# The staged menu entry passes desktop-file-validate with neither error nor warning (hints are shown), and
# holds what the menus and file managers rely on: French name and comment, the categories, the icon and
# program that are installed beside it. It offers the program for no file: the program reads no command
# line, so neither picture kinds nor a file argument.
# usage: check-desktop-entry.sh STAGE-DIR
set -euo pipefail
stage=$1
entry=$stage/usr/share/applications/example.valdrine.Valdrine.desktop

status=0
report=$(desktop-file-validate "$entry" 2>&1) || status=$?
[ -z "$report" ] || echo "$report"
[ "$status" -eq 0 ] || { echo "desktop-file-validate failed ($status)"; exit 1; }
if grep -E ': (error|warning): ' <<<"$report" >/dev/null; then
    echo "desktop-file-validate warned"
    exit 1
fi

value() { sed -n "s/^$1=//p" "$entry"; }
failures=0
expect() {
    local key=$1 wanted=$2 got
    got=$(value "$key")
    if [ "$got" != "$wanted" ]; then
        echo "$key: expected '$wanted', found '$got'"
        failures=$((failures + 1))
    fi
}
expect Type Application
expect Name Valdrine
expect Comment 'Dessin de formules chimiques'
expect Icon valdrine
expect Terminal false
expect Categories 'Graphics;Education;Chemistry;'

expect Exec valdrine
if grep -q '^MimeType=' "$entry"; then
    echo "the entry declares picture kinds: $(value MimeType)"
    failures=$((failures + 1))
fi

program=$(value Exec | cut -d' ' -f1)
[ -x "$stage/usr/bin/$program" ] || { echo "Exec names '$program', not installed in usr/bin"; failures=$((failures + 1)); }
icon=$(value Icon)
[ -f "$stage/usr/share/icons/hicolor/32x32/apps/$icon.png" ] || { echo "no 32x32 icon named $icon"; failures=$((failures + 1)); }

[ "$failures" -eq 0 ] || exit 1
echo "$entry: valid"
