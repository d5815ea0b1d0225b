#!/usr/bin/env bash
# The staged AppStream metainfo passes appstreamcli validate --no-net (no warning, no error) on its own and
# together with the installed menu entry and icons (validate-tree), and carries the French and English
# summaries, a screenshot, the release 1.0.0.0 and the developer's name, and no picture kinds (the program
# opens no file it is given).
# usage: check-metainfo.sh STAGE-DIR
set -euo pipefail
stage=$1
metainfo=$stage/usr/share/metainfo/example.valdrine.Valdrine.metainfo.xml

appstreamcli validate --no-net --no-color "$metainfo"
appstreamcli validate-tree --no-net --no-color "$stage"

failures=0
expect() {
    grep -Fq -- "$1" "$metainfo" || { echo "metainfo lacks: $1"; failures=$((failures + 1)); }
}
expect '<id>example.valdrine.Valdrine</id>'
expect '<launchable type="desktop-id">example.valdrine.Valdrine.desktop</launchable>'
expect '<summary>Draw chemical structure diagrams</summary>'
expect '<summary xml:lang="fr">Dessin de formules chimiques</summary>'
expect '<developer_name>Atelier Valdrine</developer_name>'
expect '<release version="1.0.0.0"'
expect '<screenshot type="default">'
if grep -q '<mediatype>' "$metainfo"; then
    echo "metainfo provides picture kinds: $(grep -o '<mediatype>[^<]*' "$metainfo" | cut -d'>' -f2 | tr '\n' ' ')"
    failures=$((failures + 1))
fi
# Debian 12's validator knows developer_name; the newer developer tag would not pass it.
if grep -q '<developer[ >]' "$metainfo"; then
    echo "metainfo uses the developer tag"
    failures=$((failures + 1))
fi
[ "$failures" -eq 0 ] || exit 1
echo "$metainfo: valid"
