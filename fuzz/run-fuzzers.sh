#!/usr/bin/env bash
# Builds the fuzz targets with clang (libFuzzer, AddressSanitizer, UndefinedBehaviorSanitizer) and runs
# each for a bounded time from its seed corpus. A crash, a leak, a sanitizer report, an input that takes
# longer than its target's time-out (below), or one that needs over 512 MB fails the run; the input that
# did it is kept under build-fuzz/artifacts/TARGET/ to be replayed with: build-fuzz/fuzz/fuzz_TARGET FILE
#
#   fuzz/run-fuzzers.sh [TARGET...]     (all targets by default)
#
# Each target has its own time (below; FUZZ_SECONDS=N gives every target N seconds instead). The
# metafile targets get the most, as their inputs go through the player and the translation into a
# Windows metafile, whose faults lie deeper: from the seeds it had then, the EMF target took from 1.5 to
# 45 minutes (15 in the middle of five runs) to make the text of about 50 distinct letters that read
# freed memory when saved as a Windows metafile. The targets run side by side, one a core (FUZZ_JOBS, at
# most 8), the longest first: on CI's two cores the EMF target takes one core for 55 minutes, and the
# WMF, BMP and icon targets follow one another on the other, 55 minutes in all.
#
# FUZZ_UNTIL=T (seconds since the epoch, as `date +%s`) ends the run by T: when the times laid out on
# the cores would end later, every time is shortened in proportion (never below a minute). CI gives the
# end of its own time, so fuzzing takes what the rest left: less on a first run that builds Qt for
# Windows cold, all the times above on a machine with more cores.
#
# The seeds in fuzz/corpus/TARGET/ are never changed: what a run finds goes to build-fuzz/corpus/TARGET/,
# which the next run starts from as well.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh test
declare -A seconds=([emf]=3300 [wmf]=2700 [bmp]=300 [ico]=300)
# Each input of a metafile target is played twice (small and framed), translated into a Windows metafile
# and played again, all under the sanitizers: 10 s there is about a second or two of the program's own
# work on one input (a 900-edge clip path crossing itself that opens in 1 s takes 4.4 s in the target).
declare -A timeout=([emf]=10 [wmf]=10 [bmp]=1 [ico]=1)
build=build-fuzz
cores=$(($(nproc) < 8 ? $(nproc) : 8))
jobs=${FUZZ_JOBS:-$cores}

cmake -S fuzz -B "$build" -G Ninja -DCMAKE_CXX_COMPILER=clang++-14 -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" --target fuzzers -j "$cores"

targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
    for f in "$build"/fuzz/fuzz_*; do targets+=("${f##*/fuzz_}"); done
fi
planned_of() { echo "${FUZZ_SECONDS:-${seconds[$1]:-300}}"; }
# The longest first: the others fill the cores around them.
mapfile -t targets < <(for t in "${targets[@]}"; do echo "$(planned_of "$t") $t"; done | sort -rn | cut -d' ' -f2)

# The wall time of the planned times laid out as the loop below runs them: each target on the core that
# frees first.
planned_wall() {
    local -a lanes=()
    local i t least
    for ((i = 0; i < jobs; i++)); do lanes+=(0); done
    for t in "${targets[@]}"; do
        least=0
        for ((i = 1; i < jobs; i++)); do [ "${lanes[i]}" -lt "${lanes[least]}" ] && least=$i; done
        lanes[least]=$((lanes[least] + $(planned_of "$t")))
    done
    printf '%s\n' "${lanes[@]}" | sort -rn | head -n 1
}
wall=$(planned_wall)
budget=$wall
[ -z "${FUZZ_UNTIL:-}" ] || budget=$((FUZZ_UNTIL - $(date +%s)))
time_of() {
    local planned
    planned=$(planned_of "$1")
    if [ "$budget" -ge "$wall" ]; then echo "$planned"; else echo $((planned * budget / wall > 60 ? planned * budget / wall : 60)); fi
}
[ "$budget" -ge "$wall" ] || echo "== fuzzing shortened to ${budget} s of wall time on $jobs cores (planned ${wall} s)"

# A smaller quarantine of freed memory than ASan's 256 MB, and freed pages given back to the system, so
# that the 512 MB limit measures what the readers hold rather than what ASan keeps back: a 4 KB EMF that
# needs 32 MB natively took 392 MB with a quarantine of 64 MB, 219 MB with 16; after 7 minutes of the EMF
# target from a corpus of 2,600 inputs, 440 MB with 64, 282 MB with 16.
export ASAN_OPTIONS=detect_leaks=1:allocator_may_return_null=0:quarantine_size_mb=16:allocator_release_to_os_interval_ms=500
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export LSAN_OPTIONS=suppressions=$PWD/scripts/sanitizer-suppressions.txt:print_suppressions=0
export QT_QPA_PLATFORM=offscreen
# The faces the tests draw with, not every font of the machine: Qt tries each installed font for a script
# that none of them has, at every new size, and a text of such scripts at a size of its own took 1 s under
# the sanitizers on a machine with 45 faces (0.3 s with these), whatever the rest of the input did.
export FONTCONFIG_FILE=$PWD/fuzz/fonts.conf

# fuzz TARGET: the target's time in parts of at most 10 minutes, each a new process that starts from the
# corpus the one before left; its log in build-fuzz/fuzz-TARGET.log, its exit status in .status beside it.
# A process's memory grows over a long run by itself, which would pass the limit in the end: the limit is
# for what one input takes. Each new part first replays the corpus, a minute or so of the EMF target's time
# once it holds two thousand inputs.
fuzz() {
    local t=$1 left part status=0
    left=$(time_of "$t")
    mkdir -p "$build/corpus/$t" "$build/artifacts/$t"
    : >"$build/fuzz-$t.log"
    while [ "$left" -gt 0 ] && [ "$status" -eq 0 ]; do
        part=$((left < 600 ? left : 600))
        left=$((left - part))
        "$build/fuzz/fuzz_$t" -max_total_time="$part" -timeout="${timeout[$t]:-1}" -rss_limit_mb=512 -print_final_stats=1 \
            -artifact_prefix="$build/artifacts/$t/" "$build/corpus/$t" "fuzz/corpus/$t" >>"$build/fuzz-$t.log" 2>&1 ||
            status=$?
    done
    echo "$status" >"$build/fuzz-$t.status"
}

for t in "${targets[@]}"; do
    while [ "$(jobs -rp | wc -l)" -ge "$jobs" ]; do wait -n || true; done
    echo "== fuzz_$t: $(time_of "$t") s"
    fuzz "$t" &
done
wait

failed=()
echo "== Summary"
for t in "${targets[@]}"; do
    log=$build/fuzz-$t.log
    # The last status line holds the coverage reached: "#RUNS DONE cov: N ft: N corp: ...".
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | awk '{ n += $1 } END { print n }')
    cov=$(grep -E '^#[0-9]+' "$log" | tail -1 | grep -oE 'cov: [0-9]+ ft: [0-9]+' || true)
    echo "fuzz_$t: $(time_of "$t") s, ${runs:-?} runs, ${cov:-no coverage line}"
    status=$(cat "$build/fuzz-$t.status")
    if [ "$status" -ne 0 ]; then
        failed+=("$t")
        echo "fuzz_$t FAILED (status $status), its log:"
        grep -vE '^#[0-9]+' "$log" | tail -60
        ls -l "$build/artifacts/$t"
    fi
done
if [ ${#failed[@]} -ne 0 ]; then
    echo "Failed: ${failed[*]}"
    exit 1
fi
