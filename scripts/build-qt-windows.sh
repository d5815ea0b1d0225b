#!/usr/bin/env bash
# Builds Qt for Windows x86-64 (MinGW-w64, shared, Release) from Debian's own source of qt6-base, with no
# more modules, plugins and features than the program uses, so that a 2-core machine builds it cold within
# CI's time. It is installed in a cache outside the checkout, one folder per Qt version and set of options,
# and not built again while that folder is complete. The prefix is printed alone on the last line of
# standard output; everything else goes to standard error.
#
#   scripts/build-qt-windows.sh
#
#   VALDRINE_QT_CACHE   cache root (default ~/.cache/valdrine-qt)
#   VALDRINE_JOBS       parallel compile jobs (default: every core)
#
# Using it: "<prefix>/bin/qt-cmake -S . -B build -G Ninja" loads <prefix>/mingw-w64-x86_64.cmake itself
# (or pass -DQT_CHAINLOAD_TOOLCHAIN_FILE=another toolchain). The moc, rcc and uic it runs are the machine's
# own, from Debian's qt6-base-dev-tools, which must be the same Qt version: that is why this script keys the
# cache on the Debian version of qt6-base-dev and why it installs that package even when the cache is warm.
#
# A program built with it needs beside its .exe: Qt6Core, Qt6Gui and Qt6Widgets.dll; platforms/qwindows.dll
# (or qoffscreen.dll, qminimal.dll), styles/qwindowsvistastyle.dll and imageformats/qico.dll (the window
# icon), from <prefix>/plugins; translations/qtbase_fr.qm; and the compiler's run-time, from Debian's
# MinGW packages, which this script copies into <prefix>/bin:
#   libstdc++-6.dll, libgcc_s_seh-1.dll   gcc-mingw-w64-x86-64-posix-runtime (/usr/lib/gcc/x86_64-w64-mingw32/12-posix)
#   libwinpthread-1.dll                   mingw-w64-x86-64-dev (/usr/x86_64-w64-mingw32/lib)
# On Windows the offscreen platform reads fonts only from QT_QPA_FONTDIR or <Qt prefix>/lib/fonts, not
# from the system; "minimal:enable_fonts" and "windows" use the system's.
set -euo pipefail

say() { echo "build-qt-windows: $*" >&2; }
sudo=()
[ "$(id -u)" -eq 0 ] || sudo=(sudo)

# What using the cached Qt needs, installed when missing. Nothing else is done on a warm cache.
apt_updated=
install_missing() {
    local missing=() p
    for p in "$@"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    say "installing ${missing[*]}"
    if [ -z "$apt_updated" ]; then
        "${sudo[@]}" apt-get update -qq >&2
        apt_updated=1
    fi
    DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >&2
}
install_missing cmake ninja-build g++ qt6-base-dev qt6-base-dev-tools g++-mingw-w64-x86-64-posix \
    binutils-mingw-w64-x86-64

# The cross Qt's version is the host Qt's: Debian's qt6-base source version of the installed qt6-base-dev.
src_version=$(dpkg-query -W -f='${source:Version}' qt6-base-dev)
qt_version=${src_version%%[+-]*}
multiarch=$(gcc -print-multiarch)

toolchain='# Windows x86-64 with Debian'"'"'s MinGW-w64 (POSIX threads: Qt 6 needs std::thread).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)
set(CMAKE_FIND_ROOT_PATH /usr/x86_64-w64-mingw32)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)'

options=(
    -DCMAKE_BUILD_TYPE=Release        # no debug information; -O2 (-O3 for Core and Gui, as Qt sets)
    -DBUILD_SHARED_LIBS=ON
    -DQT_HOST_PATH=/usr
    -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/$multiarch/cmake
    -DQT_BUILD_EXAMPLES=OFF
    -DQT_BUILD_TESTS=OFF
    -DQT_BUILD_BENCHMARKS=OFF
    -DFEATURE_pkg_config=OFF          # it would find the host's Linux libraries
    # Forced by Debian's source: its tarball drops the tablet header, and this Windows plugin does not
    # build without OpenGL.
    -DFEATURE_tabletevent=OFF
    -DINPUT_opengl=desktop
    # Modules the program does not link; its tests use GoogleTest, not QtTest.
    -DFEATURE_concurrent=OFF
    -DFEATURE_dbus=OFF
    -DFEATURE_network=OFF
    -DFEATURE_printsupport=OFF
    -DFEATURE_sql=OFF
    -DFEATURE_testlib=OFF
    -DFEATURE_xml=OFF
    # Graphics back ends and plugins it does not use: it paints on QImage with the raster engine and reads
    # and writes its picture kinds itself (Qt's PNG is built into QtGui, the ICO plugin loads the window
    # icon).
    -DFEATURE_vulkan=OFF
    -DFEATURE_direct2d=OFF
    -DFEATURE_jpeg=OFF
    -DFEATURE_gif=OFF
    -DFEATURE_zstd=OFF
    -DFEATURE_icu=OFF
    # Qt's bundled libraries, whatever MinGW libraries the machine has: the result then has no other DLLs.
    -DFEATURE_system_zlib=OFF
    -DFEATURE_system_png=OFF
    -DFEATURE_system_freetype=OFF     # the bundled FreeType is the offscreen plugin's font engine
    -DFEATURE_system_harfbuzz=OFF     # the bundled HarfBuzz shapes right-to-left and Arabic text
    -DFEATURE_system_pcre2=OFF
    -DFEATURE_system_doubleconversion=OFF
    # Qt 6.4 links the windows plugin against the DirectWrite 3 font database only when Direct2D is
    # built; the plugin's default GDI font database and DirectWrite font engine stay.
    -DFEATURE_directwrite3=OFF
    # What the program and its tests use, asked for by name so that a missing dependency fails the
    # configuration instead of dropping it silently.
    -DFEATURE_accessibility=ON -DFEATURE_clipboard=ON -DFEATURE_desktopservices=ON -DFEATURE_png=ON
    -DFEATURE_ico=ON -DFEATURE_harfbuzz=ON -DFEATURE_freetype=ON -DFEATURE_translation=ON
    -DFEATURE_settings=ON -DFEATURE_process=ON -DFEATURE_filesystemmodel=ON -DFEATURE_mainwindow=ON
    -DFEATURE_filedialog=ON -DFEATURE_messagebox=ON -DFEATURE_scrollarea=ON -DFEATURE_lineedit=ON
    -DFEATURE_pushbutton=ON -DFEATURE_toolbutton=ON -DFEATURE_menu=ON -DFEATURE_contextmenu=ON
    -DFEATURE_combobox=ON -DFEATURE_completer=ON -DFEATURE_fscompleter=ON -DFEATURE_treeview=ON
    -DFEATURE_listview=ON -DFEATURE_splitter=ON -DFEATURE_style_windowsvista=ON -DFEATURE_style_fusion=ON
    # Widgets, dialogs, views, text formats and calendars it never makes, and style sheets, which it does
    # not set. (The toolbar and input dialog stay: Qt's compatibility code and the Vista style include
    # their headers whatever the configuration.)
    -DFEATURE_graphicsview=OFF -DFEATURE_mdiarea=OFF -DFEATURE_dockwidget=OFF -DFEATURE_calendarwidget=OFF
    -DFEATURE_datetimeedit=OFF -DFEATURE_dial=OFF -DFEATURE_lcdnumber=OFF -DFEATURE_commandlinkbutton=OFF
    -DFEATURE_fontcombobox=OFF -DFEATURE_fontdialog=OFF -DFEATURE_colordialog=OFF -DFEATURE_keysequenceedit=OFF
    -DFEATURE_splashscreen=OFF -DFEATURE_toolbox=OFF -DFEATURE_wizard=OFF -DFEATURE_errormessage=OFF
    -DFEATURE_progressdialog=OFF -DFEATURE_columnview=OFF -DFEATURE_datawidgetmapper=OFF
    -DFEATURE_undoview=OFF -DFEATURE_undogroup=OFF -DFEATURE_undostack=OFF -DFEATURE_undocommand=OFF
    -DFEATURE_listwidget=OFF -DFEATURE_treewidget=OFF -DFEATURE_tablewidget=OFF -DFEATURE_textbrowser=OFF
    -DFEATURE_style_stylesheet=OFF -DFEATURE_scroller=OFF -DFEATURE_syntaxhighlighter=OFF
    -DFEATURE_systemtrayicon=OFF -DFEATURE_pdf=OFF -DFEATURE_textodfwriter=OFF
    -DFEATURE_textmarkdownreader=OFF -DFEATURE_textmarkdownwriter=OFF -DFEATURE_movie=OFF
    -DFEATURE_jalalicalendar=OFF -DFEATURE_hijricalendar=OFF -DFEATURE_islamiccivilcalendar=OFF
)

# Copied into the prefix after the build: the compiler's run-time and Qt's French texts.
extras=(libstdc++-6.dll libgcc_s_seh-1.dll libwinpthread-1.dll qtbase_fr.qm)

# Qt's file dialog keeps its history, last folder and view in the registry, under
# HKEY_CURRENT_USER\Software\QtProject, which it creates as soon as a dialog is made; the program keeps
# nothing anywhere. On Windows no QSettings path or format reaches the registry settings, and Qt's Windows
# font database needs QSettings itself, so the dialog's own source is built without its settings code.
dialog_source=src/widgets/dialogs/qfiledialog.cpp
dialog_patch='s|^#if QT_CONFIG(settings)$|#if 0 // the dialog keeps no settings (valdrine)|'

key=$( { echo "$src_version"; dpkg-query -W -f='${Version}\n' g++-mingw-w64-x86-64-posix
         printf '%s\n' "${options[@]}" "$toolchain" "${extras[@]}" "$dialog_patch"; } | sha256sum | cut -c1-12)
root=${VALDRINE_QT_CACHE:-$HOME/.cache/valdrine-qt}
prefix=$root/qt-$qt_version-mingw-w64-x86_64-$key
stamp=$prefix/.complete

if [ -f "$stamp" ]; then
    echo "$prefix"
    exit 0
fi

mkdir -p "$root"
# One build at a time per cache; a second caller waits and then finds the cache warm.
exec 9>"$root/.lock"
flock 9
if [ -f "$stamp" ]; then
    echo "$prefix"
    exit 0
fi

install_missing dpkg-dev xz-utils perl qt6-translations-l10n

# Debian's source of qt6-base, from the archive that gave this machine its qt6-base-dev: a deb-src copy of
# that archive's entry, in a file of its own.
has_source() { apt-cache showsrc qt6-base 2>/dev/null | grep -qx "Version: $src_version"; }
if ! has_source; then
    read -r uri dist _ < <(apt-cache madison qt6-base-dev |
        awk -F' [|] ' -v v="$src_version" '$2 == v { print $3; exit }') || true
    [ -n "${uri:-}" ] || { say "no archive offers qt6-base-dev $src_version"; exit 1; }
    suite=${dist%/*}
    list=/etc/apt/sources.list.d/valdrine-qt6-base-src
    entry=
    for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
        [ -f "$f" ] && [ "$f" != "$list.list" ] || continue
        entry=$(awk -v uri="${uri%/}" -v suite="$suite" '
            $1 == "deb" { i = 2; if ($2 ~ /^\[/) while ($i !~ /\]$/) i++; if ($2 ~ /^\[/) i++
                u = $i; sub(/\/$/, "", u)
                if (u == uri && $(i + 1) == suite) { sub(/^[ \t]*deb/, "deb-src"); print; exit } }' "$f")
        [ -z "$entry" ] || { suffix=list; break; }
    done
    if [ -z "$entry" ]; then
        for f in /etc/apt/sources.list.d/*.sources; do
            [ -f "$f" ] && [ "$f" != "$list.sources" ] || continue
            entry=$(awk -v uri="${uri%/}" -v suite="$suite" '
                BEGIN { RS = ""; FS = "\n" }
                { types = uris = suites = 0; out = ""
                  for (n = 1; n <= NF; n++) {
                      line = $n
                      if (line ~ /^#/) continue
                      if (line ~ /^Types:/) { types = (line ~ /[ \t]deb([ \t]|$)/); line = "Types: deb-src" }
                      if (line ~ /^URIs:/) { s = line " "; if (index(s, " " uri " ") || index(s, " " uri "/ ")) uris = 1 }
                      if (line ~ /^Suites:/) { s = line " "; if (index(s, " " suite " ")) suites = 1 }
                      if (line ~ /^Enabled:/) continue
                      out = out line "\n" }
                  if (types && uris && suites) { printf "%s", out; exit } }' "$f")
            [ -z "$entry" ] || { suffix=sources; break; }
        done
    fi
    [ -n "$entry" ] || { say "no apt entry found for $uri $suite"; exit 1; }
    say "adding $list.$suffix: deb-src of $uri $suite"
    printf '# Debian source packages, for scripts/build-qt-windows.sh (Qt for Windows from qt6-base).\n%s\n' \
        "$entry" | "${sudo[@]}" tee "$list.$suffix" >/dev/null
    "${sudo[@]}" apt-get update -qq >&2
    has_source || { say "apt still offers no source of qt6-base $src_version"; exit 1; }
fi

scratch=$(mktemp -d "${TMPDIR:-/tmp}/valdrine-qt.XXXXXX")
# Kept after a failure, for its logs.
trap 'say "failed; sources, build and logs kept in $scratch"' ERR
cd "$scratch"
say "fetching qt6-base $src_version into $scratch"
apt-get source -qq qt6-base="$src_version" >&2 2>"$scratch/apt-source.log" || { cat "$scratch/apt-source.log" >&2; exit 1; }
source_dir=$(find "$scratch" -mindepth 1 -maxdepth 1 -type d -name 'qt6-base-*' | head -n 1)
sed -i "$dialog_patch" "$source_dir/$dialog_source"
if grep -q 'QT_CONFIG(settings)' "$source_dir/$dialog_source" || grep -c '(valdrine)$' "$source_dir/$dialog_source" | grep -qx 0; then
    say "$dialog_source does not have the settings code this script takes out"
    exit 1
fi

rm -rf "$prefix"
mkdir -p "$prefix"
# In the prefix, because the installed qt.toolchain.cmake chain-loads it from where it was.
printf '%s\n' "$toolchain" >"$prefix/mingw-w64-x86_64.cmake"

jobs=${VALDRINE_JOBS:-$(nproc)}
start=$SECONDS
say "configuring Qt $qt_version for MinGW-w64 into $prefix"
cmake -S "$source_dir" -B "$scratch/build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$prefix/mingw-w64-x86_64.cmake" \
    -DCMAKE_INSTALL_PREFIX="$prefix" "${options[@]}" >"$scratch/configure.log" 2>&1 ||
    { tail -n 50 "$scratch/configure.log" >&2; false; }
steps=$(ninja -C "$scratch/build" -t commands | grep -cE -- '-(g\+\+|gcc)-posix .* -c ' || true)
say "configured in $((SECONDS - start)) s; building with $jobs jobs ($steps compile steps)"
cmake --build "$scratch/build" -j "$jobs" >&2
cmake --install "$scratch/build" --strip >"$scratch/install.log" 2>&1 || { tail -n 50 "$scratch/install.log" >&2; false; }

# The compiler's run-time DLLs beside Qt's, so that the prefix's bin folder is all that a program needs on
# Wine's path or in its deployment; and Qt's French texts (the same for every platform) where
# QLibraryInfo::path(TranslationsPath) looks, for the buttons of Qt's dialogs.
for extra in "${extras[@]}"; do
    case $extra in
    *.dll)
        cp "$(realpath "$(x86_64-w64-mingw32-g++-posix -print-file-name="$extra")")" "$prefix/bin/"
        # Debian's libstdc++-6.dll carries 22 MB of symbols that no program loads.
        x86_64-w64-mingw32-strip --strip-unneeded "$prefix/bin/$extra" ;;
    *.qm) mkdir -p "$prefix/translations" && cp "/usr/share/qt6/translations/$extra" "$prefix/translations/" ;;
    esac
done
say "built in $((SECONDS - start)) s, $(du -sh "$prefix" | cut -f1) installed"
touch "$stamp"
trap - ERR
cd /
rm -rf "$scratch"
echo "$prefix"
