#!/usr/bin/env bash
# Builds the codecs and their tests for Windows (MinGW-w64) and for 64-bit ARM Linux with Debian's cross
# compilers, and runs the tests under Wine and qemu-aarch64: the part of those builds that this machine
# can prove. GoogleTest is built for each target from Debian's sources (/usr/src/googletest), once.
#
#   scripts/cross-test.sh [mingw-w64-x86_64|aarch64-linux-gnu...]     (both by default)
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh test
jobs=${VALDRINE_JOBS:-$(($(nproc) < 6 ? $(nproc) : 6))}
targets=("$@")
[ ${#targets[@]} -ne 0 ] || targets=(mingw-w64-x86_64 aarch64-linux-gnu)

# Wine in a prefix of its own, made afresh and removed afterwards; no display is needed for console tests.
wineprefix=$(mktemp -d)
trap 'wineserver -k >/dev/null 2>&1 || true; rm -rf "$wineprefix"' EXIT
export WINEPREFIX=$wineprefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" DISPLAY=

for target in "${targets[@]}"; do
    toolchain=$PWD/scripts/cross/$target.cmake
    build=build-cross/$target
    if [ ! -f "$build/gtest/lib/cmake/GTest/GTestConfig.cmake" ]; then
        cmake -S /usr/src/googletest -B "$build/gtest-build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
            -DCMAKE_BUILD_TYPE=Release -DBUILD_GMOCK=OFF -DCMAKE_INSTALL_PREFIX="$PWD/$build/gtest" >/dev/null
        cmake --build "$build/gtest-build" -j "$jobs" >/dev/null
        cmake --install "$build/gtest-build" >/dev/null
    fi
    cmake -S . -B "$build/codecs" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release \
        -DVALDRINE_CODECS_ONLY=ON -DVALDRINE_BENCHMARKS=OFF -DVALDRINE_WERROR=ON \
        -DGTest_DIR="$PWD/$build/gtest/lib/cmake/GTest" >/dev/null
    cmake --build "$build/codecs" -j "$jobs"
    echo "== $target"
    ctest --test-dir "$build/codecs" --output-on-failure -E formatting
done
