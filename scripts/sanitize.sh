#!/usr/bin/env bash
# Builds everything with AddressSanitizer and UndefinedBehaviorSanitizer (Debug, its own build directory)
# and runs the whole test suite in that build. Any sanitizer report fails the test that made it: ASan
# aborts on its first error, UBSan does too (no recovery), and LeakSanitizer fails the process at exit.
# Run from scripts/test.sh (which starts an X server first), the tests that need one run too; alone, with
# no DISPLAY, they are left out, and the script says so.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh test
build=build-sanitize
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVALDRINE_WERROR=ON -DVALDRINE_BENCHMARKS=OFF \
    "-DCMAKE_CXX_FLAGS=-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined" \
    >/dev/null
cmake --build "$build" -j "${VALDRINE_JOBS:-$(($(nproc) < 8 ? $(nproc) : 8))}"

suppressions=$PWD/scripts/sanitizer-suppressions.txt
# (Not strict_string_checks: it takes the X keyboard library's strndup() of a name that fills its
# buffer exactly, which is correct, for an overflow.)
export ASAN_OPTIONS=detect_leaks=1:detect_stack_use_after_return=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export LSAN_OPTIONS=suppressions=$suppressions:print_suppressions=0
export QT_QPA_PLATFORM=offscreen

# The formatting and packaging tests check the sources and the package (layout, lint, installation), not
# the running code: they stay with the ordinary build (installing this one would put the instrumented
# program on the machine). So does the memory measure after opening: here it would count
# AddressSanitizer's shadow and quarantine (3.3 pages instead of 1.1).
exclude=(-E '^(formatting|packaging_.*|e2e_memory)$')
if [ -z "${DISPLAY:-}" ]; then
    echo "Pas de serveur X (DISPLAY vide) : les tests « x11 » ne sont pas lancés dans la version instrumentée."
    exclude+=(-LE x11)
fi
ctest --test-dir "$build" --output-on-failure -j "$(nproc)" "${exclude[@]}" "$@"
