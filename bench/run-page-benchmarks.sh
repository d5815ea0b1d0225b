#!/usr/bin/env bash
# Runs the page and tool benchmarks in full on the offscreen platform and prints the ratios with their
# targets; exits non-zero when one misses its target. Each benchmark runs five times, interleaved at
# random with the others so that a drift of the machine's speed touches both sides of a ratio alike;
# the table shows the medians and the fastest runs, and the ratios compare the fastest runs. Builds the
# benchmarks first, in build-bench/ unless another build folder is given.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build-bench}
if [ ! -f "$build/CMakeCache.txt" ]; then
    cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
fi
cmake --build "$build" --target page_benchmarks tools_benchmarks -j 8 >/dev/null

export QT_QPA_PLATFORM=offscreen
ratios=""
for binary in page_benchmarks tools_benchmarks; do
    echo "== $binary"
    output=$("$build/bin/$binary" --benchmark_min_time=0.2 --benchmark_repetitions=5 \
        --benchmark_enable_random_interleaving=true --benchmark_report_aggregates_only=true \
        --benchmark_color=false 2>/dev/null)
    # The table of medians and fastest runs, then the ratios, gathered for the summary.
    sed -n '/^---/,/^Ratios:/p' <<<"$output" | grep -v -e '_mean ' -e '_stddev ' -e '_cv ' -e '^Ratios:' || true
    ratios+=$(sed -n '/^Ratios:/,$p' <<<"$output" | tail -n +2)$'\n'
done
echo
echo "Ratios:"
printf '%s' "$ratios"
if grep -q MISSED <<<"$ratios"; then
    echo "A ratio missed its target." >&2
    exit 1
fi
