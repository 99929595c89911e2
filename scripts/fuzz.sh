#!/usr/bin/env bash
# Fuzzes the harnesses of tests/fuzz/ under libFuzzer, with AddressSanitizer and UBSan
# (Debian's clang 14), in build-fuzz/.
#   scripts/fuzz.sh                    every harness for a fixed number of runs from a fixed
#                                      seed, about a minute each, starting from its saved inputs
#   scripts/fuzz.sh SECONDS [NAME...]  every harness (or those named) for SECONDS each, from a
#                                      random seed: longer fuzzing
# Two harnesses run at a time ($FW_FUZZ_JOBS), each under nice.
# What the fuzzer finds goes outside the tree, under $FW_FUZZ_OUT (/tmp/finger-wumble-fuzz by
# default): new inputs in <harness>/corpus/, crash files in <harness>/crashes/. To keep new
# inputs, merge them into the saved ones:
#   build-fuzz/tests/fuzz/fuzz_<harness> -merge=1 tests/fuzz/corpus/<harness> \
#       /tmp/finger-wumble-fuzz/<harness>/corpus
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh fuzz

# Runs for a minute or so each: the harnesses differ a hundredfold in speed.
declare -A runs=(
    [answer_stream]=60000
    [finger_request]=700000
    [hand_over]=20000
    [host_and_port]=700000
    [layouts]=4000
    [link_finder]=60000
    [request_line]=200000
    [settings_file]=3000
    [sgr_parser]=300000
)

seconds="${1:-}"
shift || true
harnesses=("$@")
if [ ${#harnesses[@]} -eq 0 ]; then
    harnesses=($(printf '%s\n' "${!runs[@]}" | sort))
fi
targets=()
for harness in "${harnesses[@]}"; do
    if [ -z "${runs[$harness]:-}" ]; then
        echo "No harness $harness; there are: ${!runs[*]}" >&2
        exit 1
    fi
    targets+=("fuzz_$harness")
done

CC=clang-14 CXX=clang++-14 cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DFW_FUZZ=ON -DFW_WERROR=ON
cmake --build build-fuzz --target "${targets[@]}"

out="${FW_FUZZ_OUT:-/tmp/finger-wumble-fuzz}"
export QT_QPA_PLATFORM=offscreen LC_ALL=C.UTF-8
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:strict_string_checks=1"
export LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
fuzz() {
    local harness="$1" limit
    if [ -n "$seconds" ]; then
        limit=(-seed=0 -max_total_time="$seconds")
    else
        limit=(-seed=1 -runs="${runs[$harness]}" -max_total_time=300)
    fi
    echo "=== $harness: ${limit[*]}"
    rm -f "$out/$harness/failed"
    nice -n 19 "build-fuzz/tests/fuzz/fuzz_$harness" "${limit[@]}" -timeout=20 \
        -rss_limit_mb=4096 -print_final_stats=1 -artifact_prefix="$out/$harness/crashes/" \
        "$out/$harness/corpus" "tests/fuzz/corpus/$harness" >"$out/$harness/log" 2>&1 \
        || touch "$out/$harness/failed"
}
for harness in "${harnesses[@]}"; do
    mkdir -p "$out/$harness/corpus" "$out/$harness/crashes"
    while [ "$(jobs -rp | wc -l)" -ge "${FW_FUZZ_JOBS:-2}" ]; do
        wait -n || true
    done
    fuzz "$harness" &
done
wait

failed=()
for harness in "${harnesses[@]}"; do
    echo "=== $harness"
    if [ -e "$out/$harness/failed" ]; then
        tail -n 60 "$out/$harness/log"
        failed+=("$harness")
    fi
    grep -E '^(Done|stat::)' "$out/$harness/log" || true
done
if [ ${#failed[@]} -gt 0 ]; then
    echo "Fuzzing failed: ${failed[*]}; the inputs are in $out/<harness>/crashes/" >&2
    exit 1
fi
