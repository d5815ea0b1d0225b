#!/usr/bin/env bash
# Builds the program and every headless test of the suite for Windows (MinGW-w64, with the Qt that
# scripts/build-qt-windows.sh keeps in its cache) and runs the tests under Wine through CTest. The build
# folder is the one scripts/package-windows.sh uses, with the same options, so that the program's
# libraries are compiled once for both.
#
#   scripts/windows-test.sh [CTEST-ARGS...]
#
#   VALDRINE_BUILD_DIR  build folder (default build-windows)
#   VALDRINE_JOBS       parallel compile jobs and tests (default: every core given)
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh test
scripts/install-deps.sh windows-check
jobs=${VALDRINE_JOBS:-$(nproc)}

qt=$(scripts/build-qt-windows.sh | tail -n 1)
build=${VALDRINE_BUILD_DIR:-build-windows}

# GoogleTest for Windows from Debian's sources, shared with scripts/cross-test.sh.
gtest=build-cross/mingw-w64-x86_64
toolchain=$PWD/scripts/cross/mingw-w64-x86_64.cmake
if [ ! -f "$gtest/gtest/lib/cmake/GTest/GTestConfig.cmake" ]; then
    cmake -S /usr/src/googletest -B "$gtest/gtest-build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
        -DCMAKE_BUILD_TYPE=Release -DBUILD_GMOCK=OFF -DCMAKE_INSTALL_PREFIX="$PWD/$gtest/gtest" >/dev/null
    cmake --build "$gtest/gtest-build" -j "$jobs" >/dev/null
    cmake --install "$gtest/gtest-build" >/dev/null
fi

# Wine in a prefix of its own, made afresh and removed afterwards; the headless tests need no display.
# The build runs the test programs too, to list their cases.
wineprefix=$(mktemp -d)
trap 'wineserver -k >/dev/null 2>&1 || true; rm -rf "$wineprefix"' EXIT
export WINEPREFIX=$wineprefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" DISPLAY=
wineserver -p
wineboot --init >/dev/null 2>&1

# The faces that the Linux tests find through fontconfig, in one folder for Qt's offscreen platform, which
# on Windows reads only the fonts of QT_QPA_FONTDIR (scripts/cross/wine-run.sh).
fonts=$PWD/$build/fonts
mkdir -p "$fonts"
find /usr/share/fonts/truetype/crosextra /usr/share/fonts/truetype/liberation /usr/share/fonts/truetype/dejavu \
    -name '*.ttf' -exec ln -sf -t "$fonts" {} +

# A build folder configured with another Qt (its options changed) is configured afresh: CMake keeps the
# first Qt it found, whatever toolchain is given later.
if [ -f "$build/CMakeCache.txt" ] && ! grep -qxF "Qt6_DIR:PATH=$qt/lib/cmake/Qt6" "$build/CMakeCache.txt"; then
    rm -rf "$build/CMakeCache.txt" "$build/CMakeFiles"
fi
"$qt/bin/qt-cmake" -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVALDRINE_WERROR=ON \
    -DVALDRINE_TESTS=ON -DVALDRINE_BENCHMARKS=OFF -DCMAKE_INSTALL_BINDIR=. \
    -DGTest_DIR="$PWD/$gtest/gtest/lib/cmake/GTest" \
    -DCMAKE_CROSSCOMPILING_EMULATOR="$PWD/scripts/cross/wine-run.sh;$qt/bin;$fonts" >/dev/null
cmake --build "$build" -j "$jobs"
echo "== Windows (Wine)"
# The formatting check is the Linux suite's.
ctest --test-dir "$build" --output-on-failure -j "$jobs" -E '^formatting$' "$@"
