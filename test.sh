#!/usr/bin/env bash
# Installs what is missing, builds Finger Wumble with its tests and runs every test headless.
#   ./test.sh              the normal build, in build-tests/
#   ./test.sh --sanitize   the same suite under AddressSanitizer and UBSan, in build-sanitize/
#   ./test.sh --no-simd    the plain loops in place of the SSE2 scans (FW_NO_SIMD), in
#                          build-nosimd/: only the tests of the answer decoder, the pane's
#                          text store and its finder, the places with SSE2 code, and the
#                          replay of the answer harness, which checks the first two against a
#                          plain reference
set -euo pipefail
cd "$(dirname "$0")"
scripts/install-deps.sh

build=build-tests
# Laid out for /usr, as the package is, so that its test can build the package from this build.
options=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DFW_WERROR=ON -DCMAKE_INSTALL_PREFIX=/usr)
targets=()
if [ "${1:-}" = "--no-simd" ]; then
    build=build-nosimd
    options=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DFW_WERROR=ON -DFW_NO_SIMD=ON)
    targets=(tst_fingerquery tst_panetext tst_outputpane tst_panefinder fuzz_answer_stream)
elif [ "${1:-}" = "--sanitize" ]; then
    build=build-sanitize
    options=(-DCMAKE_BUILD_TYPE=Debug -DFW_SANITIZE=ON -DFW_WERROR=ON)
    export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:strict_string_checks=1"
    export LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp:print_suppressions=0"
    export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
fi

cmake -S . -B "$build" -G Ninja "${options[@]}"
export QT_QPA_PLATFORM=offscreen
if [ ${#targets[@]} -gt 0 ]; then
    cmake --build "$build" --target "${targets[@]}"
    ctest --test-dir "$build" --output-on-failure -R "^($(IFS='|'; echo "${targets[*]}"))\$"
    exit
fi
cmake --build "$build"
ctest --test-dir "$build" --output-on-failure
