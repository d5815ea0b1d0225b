#!/usr/bin/env bash
# Checks the Windows packages that scripts/package-windows.sh made in DIR as a user would meet them,
# under Wine in an X server of its own, each package in a fresh Wine prefix:
#   the zip holds the program's folder (windows-files.txt), and every library that its programs and
#     plugins import is in it or is the system's; unpacked, valdrine.exe shows its window, whose "Ouvrir"
#     shows Qt's file dialog in French (its captions read off a screenshot); picture-convert.exe converts
#     each BMP of tests/data/bmp to the same bytes as the Linux build's, and draws a metafile's text;
#   the installer, with /S, lays out the same files in Program Files\Valdrine, with a Start-menu shortcut
#     that starts the program and an uninstaller in the system's list of programs; the uninstaller, with
#     /S, removes every file, the shortcut and the list's entry.
# The screenshots are left in DIR/check/. It installs what it needs with apt-get.
#
#   tests/packaging/check-windows-package.sh DIR [LINUX-BUILD]
#
# LINUX-BUILD is a Linux build folder (default build/, configured when it is not) whose picture-convert
# is built for the comparison.
set -euo pipefail
[ $# -ge 1 ] && [ $# -le 2 ] || { echo "usage: $0 DIR [LINUX-BUILD]" >&2; exit 2; }
dir=$(realpath "$1")
cd "$(dirname "$0")/../.."
linux=${2:-build}
scripts/install-deps.sh windows-check

zips=("$dir"/valdrine-*-win64.zip)
setups=("$dir"/valdrine-*-setup.exe)
[ ${#zips[@]} -eq 1 ] && [ -f "${zips[0]}" ] || { echo "no single valdrine-*-win64.zip in $dir" >&2; exit 1; }
[ ${#setups[@]} -eq 1 ] && [ -f "${setups[0]}" ] || { echo "no single valdrine-*-setup.exe in $dir" >&2; exit 1; }
zip=${zips[0]} setup=${setups[0]}
version=${zip##*/valdrine-}
version=${version%-win64.zip}
company=$(sed -n 's/^set(VALDRINE_COMPANY "\(.*\)")$/\1/p' packaging/CMakeLists.txt)
shots=$dir/check
mkdir -p "$shots"

[ -f "$linux/CMakeCache.txt" ] || cmake -S . -B "$linux" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DVALDRINE_TESTS=OFF -DVALDRINE_BENCHMARKS=OFF >/dev/null
cmake --build "$linux" --target picture-convert >/dev/null
linux_convert=$(realpath "$linux/bin/picture-convert")

scratch=$(mktemp -d "${TMPDIR:-/tmp}/valdrine-windows-check.XXXXXX")
xvfb=
cleanup() {
    for prefix in "$scratch"/prefix-*; do
        [ -d "$prefix" ] && WINEPREFIX=$prefix wineserver -k 2>/dev/null || true
    done
    [ -z "$xvfb" ] || kill "$xvfb" 2>/dev/null || true
    rm -rf "$scratch"
}
trap cleanup EXIT
trap 'exit 1' INT TERM

# The first free display from 60 on; a server that another caller started first makes this one give up.
for n in $(seq 60 89); do
    [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ] && continue
    Xvfb ":$n" -screen 0 1024x768x24 -nolisten tcp >"$scratch/xvfb.log" 2>&1 &
    xvfb=$!
    for _ in $(seq 50); do
        DISPLAY=:$n xdpyinfo >/dev/null 2>&1 && break
        kill -0 "$xvfb" 2>/dev/null || break
        sleep 0.1
    done
    DISPLAY=:$n xdpyinfo >/dev/null 2>&1 && break
    kill "$xvfb" 2>/dev/null || true
    xvfb=
done
[ -n "$xvfb" ] || { echo "no free X display between 60 and 89" >&2; exit 1; }
# No Mono or Gecko to offer to download: the program needs neither.
export DISPLAY=:$n WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="

passed=0 failed=0
pass() { echo "ok: $*"; passed=$((passed + 1)); }
fail() { echo "FAILED: $*"; failed=$((failed + 1)); }
check() { # DESCRIPTION COMMAND...
    local what=$1
    shift
    if "$@"; then pass "$what"; else fail "$what"; fi
}

new_prefix() {
    export WINEPREFIX=$scratch/prefix-$1
    wineboot -i >/dev/null 2>&1
    wineserver -w
}
# The window whose title is exactly $1, waited for up to 20 seconds.
window_named() {
    local window
    for _ in $(seq 100); do
        window=$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -n 1) || true
        [ -n "$window" ] && { echo "$window"; return 0; }
        sleep 0.2
    done
    return 1
}
# The text that tesseract reads off the bottom row of a file dialog (the file types and the cancel
# button), on one line: Qt's small captions read reliably alone and three times as large.
dialog_text() { # WINDOW PNG
    import -window "$1" "$2"
    convert "$2" -gravity South -crop 100%x15%+0+0 +repage -colorspace Gray -filter point -resize 300% \
        "$scratch/ocr.png"
    tesseract "$scratch/ocr.png" - --psm 11 2>/dev/null | tr '\n' ' '
}
listing() { (cd "$1" && find . -type f -printf '%P\n' | LC_ALL=C sort); }
expected_files() { grep -v '^#' tests/packaging/windows-files.txt | LC_ALL=C sort; }

# Starts $1 (valdrine.exe or its shortcut) in its folder, as Explorer would, and opens "Ouvrir".
check_window() { # FILE NAME
    (cd "$(dirname "$1")" && wine start "$(basename "$1")" >/dev/null 2>&1)
    local window dialog text
    if ! window=$(window_named Valdrine); then
        fail "$2: no window titled Valdrine"
        wineserver -k
        return
    fi
    import -window root "$shots/$2-window.png"
    pass "$2: the window shows ($shots/$2-window.png)"
    # The centre of the "Ouvrir" button, at (624, 136) and 57 x 25 pixels in the window (app/Layout.cpp).
    xdotool mousemove --window "$window" 652 148 click 1
    # Qt names its open dialog itself: "Ouvrir" in its French texts, "Open" without them.
    if dialog=$(window_named '(Ouvrir|Open)'); then
        title=$(xdotool getwindowname "$dialog")
        check "$2: Qt's file dialog is titled in French ($title)" test "$title" = Ouvrir
        # Read once it has painted, which can come a moment after it shows.
        for _ in $(seq 10); do
            sleep 0.5
            text=$(dialog_text "$dialog" "$shots/$2-open-dialog.png")
            [[ $text == *Annuler* || $text == *Cancel* ]] && break
        done
        if [[ $text == *Annuler* && $text == *"Fichiers de type"* ]]; then
            pass "$2: its buttons are French ($shots/$2-open-dialog.png)"
        else
            fail "$2: its bottom row reads: $text"
        fi
    else
        fail "$2: \"Ouvrir\" showed no dialog"
    fi
    wineserver -k
    wineserver -w
}

echo "== $zip"
new_prefix zip
unpacked=$WINEPREFIX/drive_c/users/Public/Downloads
mkdir -p "$unpacked"
unzip -q "$zip" -d "$unpacked"
folder=$unpacked/valdrine-$version-win64
check "the zip holds one folder valdrine-$version-win64" test "$(ls "$unpacked")" = "valdrine-$version-win64"
check "the folder holds windows-files.txt's files" diff -u <(expected_files) <(listing "$folder")

# Case does not matter in a library's name on Windows. The api-ms-win-* names are the system's API sets,
# which its loader maps to its own libraries.
system_libraries=$(ls "$WINEPREFIX/drive_c/windows/system32" | tr '[:upper:]' '[:lower:]')
shipped_libraries=$(ls "$folder" | tr '[:upper:]' '[:lower:]')
missing=
while IFS= read -r binary; do
    for library in $(x86_64-w64-mingw32-objdump -p "$binary" | awk '/DLL Name:/ { print tolower($3) }'); do
        [[ $library == api-ms-win-* ]] || grep -qxF "$library" <<<"$shipped_libraries" ||
            grep -qxF "$library" <<<"$system_libraries" ||
            missing+=" ${binary#"$folder"/}:$library"
    done
done < <(find "$folder" -name '*.exe' -o -name '*.dll')
check "every imported library is in the folder or the system's${missing:+ (missing:$missing)}" test -z "$missing"

check_window "$folder/valdrine.exe" zip

# The converter, from the unpacked folder, beside the Linux build's.
work=$WINEPREFIX/drive_c/convert
# Without a display, so that a failure cannot wait on a window of Wine's crash handler.
convert_on_windows() { DISPLAY='' timeout 60 wine "$folder/picture-convert.exe" "$@" >/dev/null 2>&1; }
mkdir -p "$work/linux"
differing=()
for bmp in tests/data/bmp/*.bmp; do
    name=$(basename "$bmp" .bmp)
    cp "$bmp" "$work/$name.bmp"
    for kind in bmp png; do
        (cd "$work" && convert_on_windows "$name.bmp" "$name-out.$kind") &&
            "$linux_convert" "$bmp" "$work/linux/$name-out.$kind" >/dev/null 2>&1 &&
            cmp -s "$work/$name-out.$kind" "$work/linux/$name-out.$kind" || differing+=("$name.bmp to $kind")
    done
done
summary=
[ ${#differing[@]} -eq 0 ] || summary=" (${#differing[@]} differ: ${differing[*]:0:3}...)"
check "picture-convert.exe converts tests/data/bmp as Linux does$summary" test ${#differing[@]} -eq 0
# Text in the system's fonts: the faces differ from Linux's by a few pixels, where boxes in place of the
# letters differ by some two hundred.
label=tests/data/wmf/label-lo.wmf
cp "$label" "$work/label.wmf"
"$linux_convert" "$label" "$work/linux/label.png"
if (cd "$work" && convert_on_windows label.wmf label.png); then
    apart=$(compare -metric AE -fuzz 30% "$work/label.png" "$work/linux/label.png" null: 2>&1) || true
    check "picture-convert.exe draws $label's text ($apart pixels from Linux's)" test "${apart%% *}" -lt 100
else
    fail "picture-convert.exe could not convert $label"
fi
wineserver -k

echo "== $setup"
new_prefix setup
before=$(cd "$WINEPREFIX" && find drive_c -type f | LC_ALL=C sort)
cp "$setup" "$WINEPREFIX/drive_c/setup.exe"
wine 'C:\setup.exe' /S
wineserver -w
rm "$WINEPREFIX/drive_c/setup.exe"
installed="$WINEPREFIX/drive_c/Program Files/Valdrine"
check "the installer lays out windows-files.txt's files and uninstall.exe in Program Files\\Valdrine" \
    diff -u <( (expected_files; echo uninstall.exe) | LC_ALL=C sort) <(listing "$installed")
same=yes
while IFS= read -r file; do cmp -s "$folder/$file" "$installed/$file" || same="no: $file"; done < <(expected_files)
check "the installed files are the zip's ($same)" test "$same" = yes

shortcut="$WINEPREFIX/drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs/Valdrine.lnk"
check "the Start menu has Valdrine.lnk" test -f "$shortcut"
# The link holds its target's path in the system's code page, its icon's among its UTF-16 strings.
program='C:\Program Files\Valdrine\valdrine.exe'
check "the shortcut's target is $program" grep -qxF "$program" <(strings -a "$shortcut")
check "the shortcut's icon is the program's" grep -qF "$program" <(strings -el "$shortcut")

key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Valdrine'
value() { wine reg query "$key" /v "$1" 2>/dev/null | tr -d '\r' | sed -n "s/^ *$1 *REG_SZ *//p"; }
check "the list of programs names Valdrine" test "$(value DisplayName)" = Valdrine
check "its version is $version" test "$(value DisplayVersion)" = "$version"
check "its publisher is $company" test "$(value Publisher)" = "$company"
check "its uninstaller is uninstall.exe" test "$(value UninstallString)" = '"C:\Program Files\Valdrine\uninstall.exe"'
check "its icon is the program's" test "$(value DisplayIcon)" = 'C:\Program Files\Valdrine\valdrine.exe,0'
check "Wine's uninstaller lists it" grep -q '|Valdrine$' <(wine uninstaller --list 2>/dev/null | tr -d '\r')

check_window "$shortcut" installed

# The uninstaller runs a copy of itself from the temporary folder, so that it can remove its own file:
# its end is the end of every process in the prefix.
wine 'C:\Program Files\Valdrine\uninstall.exe' /S
wineserver -w
check "the uninstaller removes Program Files\\Valdrine" test ! -e "$installed"
check "the uninstaller removes the shortcut" test ! -e "$shortcut"
check "the uninstaller removes the list's entry" test -z "$(value DisplayName)"
# Nothing else it installed stays: the prefix holds the files it held before, apart from Wine's own
# temporary files.
after=$(cd "$WINEPREFIX" && find drive_c -type f | LC_ALL=C sort)
left=$(comm -13 <(echo "$before") <(echo "$after") | grep -v '/AppData/Local/Temp/' || true)
check "nothing that was installed is left${left:+ (left: $left)}" test -z "$left"

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
