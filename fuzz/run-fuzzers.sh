#!/usr/bin/env bash
# Builds the fuzz targets with clang (libFuzzer, AddressSanitizer, UndefinedBehaviorSanitizer) and runs
# each for a bounded time from its seed corpus. A crash, a leak, a sanitizer report, an input that takes
# over 1 s, or one that needs over 512 MB fails the run; the input that did it is kept under
# build-fuzz/artifacts/TARGET/ to be replayed with: build-fuzz/fuzz/fuzz_TARGET FILE
#
#   fuzz/run-fuzzers.sh [TARGET...]     (all targets by default; FUZZ_SECONDS=60 per target)
#
# The seeds in fuzz/corpus/TARGET/ are never changed: what a run finds goes to build-fuzz/corpus/TARGET/,
# which the next run starts from as well.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh test
seconds=${FUZZ_SECONDS:-60}
build=build-fuzz
jobs=$(($(nproc) < 8 ? $(nproc) : 8))

cmake -S fuzz -B "$build" -G Ninja -DCMAKE_CXX_COMPILER=clang++-14 -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" --target fuzzers -j "$jobs"

targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
    for f in "$build"/fuzz/fuzz_*; do targets+=("${f##*/fuzz_}"); done
fi

# A smaller quarantine of freed memory than ASan's 256 MB, so that the 512 MB limit measures what the
# readers hold rather than what ASan keeps back to catch uses after free.
export ASAN_OPTIONS=detect_leaks=1:allocator_may_return_null=0:quarantine_size_mb=64
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export LSAN_OPTIONS=suppressions=$PWD/scripts/sanitizer-suppressions.txt:print_suppressions=0
export QT_QPA_PLATFORM=offscreen

failed=()
summary=()
for t in "${targets[@]}"; do
    work=$build/corpus/$t
    artifacts=$build/artifacts/$t
    log=$build/fuzz-$t.log
    mkdir -p "$work" "$artifacts"
    echo "== fuzz_$t: $seconds s"
    status=0
    "$build/fuzz/fuzz_$t" -max_total_time="$seconds" -timeout=1 -rss_limit_mb=512 -print_final_stats=1 \
        -artifact_prefix="$artifacts/" "$work" "fuzz/corpus/$t" >"$log" 2>&1 || status=$?
    # The last status line holds the coverage reached: "#RUNS DONE cov: N ft: N corp: ...".
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
    cov=$(grep -E '^#[0-9]+' "$log" | tail -1 | grep -oE 'cov: [0-9]+ ft: [0-9]+' || true)
    summary+=("fuzz_$t: ${runs:-?} runs, ${cov:-no coverage line}")
    if [ $status -ne 0 ]; then
        failed+=("$t")
        echo "fuzz_$t FAILED (status $status), its log:"
        grep -vE '^#[0-9]+' "$log" | tail -60
        ls -l "$artifacts"
    fi
done

echo "== Summary"
printf '%s\n' "${summary[@]}"
if [ ${#failed[@]} -ne 0 ]; then
    echo "Failed: ${failed[*]}"
    exit 1
fi
