#!/usr/bin/env bash
# Runs a Windows program under Wine for CTest and GoogleTest's discovery (CMAKE_CROSSCOMPILING_EMULATOR):
#   wine-run.sh QT-BIN FONTS PROGRAM ARGS...
# QT-BIN, the folder of Qt's DLLs and the compiler's run-time, goes on the program's PATH (WINEPATH).
# FONTS is the folder that Qt's offscreen platform reads its fonts from on Windows (QT_QPA_FONTDIR), as it
# reads none of the system's. Wine keeps Qt's variables (QT_*) from Windows programs unless they come as
# WINEQT_*, so each is passed so.
set -euo pipefail
qt_bin=$1 fonts=$2
shift 2
export WINEPATH="Z:${qt_bin//\//\\}${WINEPATH:+;$WINEPATH}"
export QT_QPA_FONTDIR=${QT_QPA_FONTDIR:-Z:${fonts//\//\\}}
while IFS= read -r name; do
    export "WINE$name=${!name}"
done < <(compgen -e | grep '^QT_' || true)
exec wine "$@"
