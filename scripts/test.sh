#!/usr/bin/env bash
# Builds everything with warnings as errors (installing what it needs) and runs every test: the headless
# ones on Qt's offscreen platform, the others in an X server of their own.
set -euo pipefail
cd "$(dirname "$0")/.."
# CI's 90 minutes, less ten for its checkout and a slower machine: fuzzing takes what the rest leaves.
ci_end=$(($(date +%s) + 80 * 60))
scripts/install-deps.sh test
cmake -S . -B build-test -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVALDRINE_WERROR=ON >/dev/null
cmake --build build-test

display=:$((90 + RANDOM % 100))
# -noreset: else the server starts over each time its last client leaves, refusing a test that connects
# meanwhile, and the tests of the X server connect and leave side by side.
Xvfb "$display" -screen 0 1024x768x24 -nolisten tcp -noreset >/dev/null 2>&1 &
xvfb=$!
trap 'kill $xvfb 2>/dev/null || true' EXIT
export DISPLAY=$display
for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done

ctest --test-dir build-test --output-on-failure -j "$(nproc)" "$@"

# The codecs built for Windows and 64-bit ARM, their tests under Wine and qemu-aarch64.
scripts/cross-test.sh

# The program and its headless tests built for Windows, run under Wine; then its zip and installer, checked
# under Wine as a user meets them, and a user's session in its real window.
scripts/windows-test.sh
packages=build-windows/packages
scripts/package-windows.sh "$packages"
tests/packaging/check-windows-package.sh "$packages" build-test
tests/packaging/wine-session.py "$packages"

# In CI, the whole suite again under AddressSanitizer and UndefinedBehaviorSanitizer, then the fuzz
# targets side by side for the times fuzz/run-fuzzers.sh gives them (55 minutes in all on two cores),
# shortened to end within CI's time when the rest took longer (a first run that builds Qt for Windows).
if [ "${CI:-}" = true ]; then
    scripts/sanitize.sh
    FUZZ_UNTIL=$ci_end fuzz/run-fuzzers.sh
fi
