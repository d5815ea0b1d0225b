#!/usr/bin/env bash
# Installs the package with apt-get as a user would, starts the installed program in the X server of $DISPLAY
# until its main window shows, then closes it and removes the package again, leaving the machine as it was.
# Needs root (or sudo without a password) and a display; without root it is skipped (exit 77).
# usage: install-and-start.sh DEB-DIR
set -euo pipefail
deb=$(realpath "$(echo "$1"/valdrine_*.deb)")
[ -n "${DISPLAY:-}" ] || { echo "DISPLAY is not set: the test command starts an X server for this test"; exit 1; }
xdpyinfo >/dev/null 2>&1 || { echo "no X server answers on $DISPLAY"; exit 1; }

as_root=()
if [ "$(id -u)" -ne 0 ]; then
    sudo -n true 2>/dev/null || { echo "installing a package needs root or sudo without a password: skipped"; exit 77; }
    as_root=(sudo -n)
fi
# A copy left by an interrupted run is replaced by this build's and removed with it at the end.
if dpkg-query -W -f='${Status}' valdrine 2>/dev/null | grep -q 'install ok installed'; then
    echo "valdrine was already installed: this build's package replaces it and is removed at the end"
fi

apt() { DEBIAN_FRONTEND=noninteractive "${as_root[@]}" apt-get -o DPkg::Lock::Timeout=120 -qq "$@"; }
program=
cleanup() {
    [ -z "$program" ] || kill "$program" 2>/dev/null || true
    apt purge -y valdrine >/dev/null || echo "could not remove the package again"
}
trap cleanup EXIT

# The dependencies are already on a machine that builds the program, so nothing is downloaded.
apt install -y --no-install-recommends --reinstall "$deb" >/dev/null
dpkg-query -W -f='${Status} ${Version}\n' valdrine
[ -x /usr/bin/valdrine ] || { echo "/usr/bin/valdrine missing after the install"; exit 1; }
for file in /usr/share/applications/example.valdrine.Valdrine.desktop \
    /usr/share/icons/hicolor/32x32/apps/valdrine.png \
    /usr/share/metainfo/example.valdrine.Valdrine.metainfo.xml; do
    [ -f "$file" ] || { echo "$file missing after the install"; exit 1; }
done

# Started as the menu entry starts it, on the X11 platform, outside the build tree.
log=$(mktemp)
(cd / && exec env QT_QPA_PLATFORM=xcb /usr/bin/valdrine >"$log" 2>&1) &
program=$!
window=
for _ in $(seq 100); do
    window=$(xdotool search --onlyvisible --pid "$program" --name '^Valdrine$' 2>/dev/null | head -n1) || true
    [ -n "$window" ] && break
    kill -0 "$program" 2>/dev/null || break
    sleep 0.2
done
if [ -z "$window" ]; then
    echo "the installed program showed no window titled Valdrine; its output:"
    cat "$log"
    exit 1
fi
state=$(xwininfo -id "$window" | sed -n 's/^ *Map State: //p')
[ "$state" = IsViewable ] || { echo "window $window is $state"; exit 1; }
echo "window $window of /usr/bin/valdrine (process $program) shows: $(xwininfo -id "$window" | grep -E 'Width|Height' | tr -s ' \n' ' ')"

kill "$program"
wait "$program" 2>/dev/null || true
program=
trap - EXIT
apt purge -y valdrine >/dev/null
[ ! -e /usr/bin/valdrine ] || { echo "/usr/bin/valdrine left behind by the removal"; exit 1; }
echo "installed, started and removed $deb"
