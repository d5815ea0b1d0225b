#!/usr/bin/env bash
# Builds everything with warnings as errors (installing what it needs) and runs every test: the headless
# ones on Qt's offscreen platform, the others in an X server of their own.
set -euo pipefail
cd "$(dirname "$0")/.."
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

# The program and its headless tests built for Windows, run under Wine.
scripts/windows-test.sh

# In CI, the whole suite again under AddressSanitizer and UndefinedBehaviorSanitizer, then the fuzz
# targets side by side for the times fuzz/run-fuzzers.sh gives them (55 minutes in all on two cores).
if [ "${CI:-}" = true ]; then
    scripts/sanitize.sh
    fuzz/run-fuzzers.sh
fi
