#!/usr/bin/env bash
# Builds the program (installing what it needs) and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVALDRINE_TESTS=OFF -DVALDRINE_BENCHMARKS=OFF >/dev/null
cmake --build build --target valdrine
exec build/bin/valdrine "$@"
