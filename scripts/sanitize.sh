#!/usr/bin/env bash
# Builds everything with AddressSanitizer and UndefinedBehaviorSanitizer (clang, in
# build-sanitize), runs every test, then runs each fuzz target for a short while on its seeds.
# The first sanitizer report stops the process it happens in and fails the run.
#   KORVELIN_FUZZ_SECONDS  how long each fuzz target runs (30; 0 skips fuzzing)
source "$(dirname "$0")/setup.sh"
KORVELIN_SANITIZE_BUILD=${KORVELIN_SANITIZE_BUILD:-$KORVELIN_ROOT/build-sanitize}
fuzz_seconds=${KORVELIN_FUZZ_SECONDS:-30}

korvelin_install_missing "${korvelin_packages[@]}" "${korvelin_sanitize_packages[@]}"

export ASAN_OPTIONS="halt_on_error=1:detect_leaks=1:strict_init_order=1"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
export LSAN_OPTIONS="suppressions=$KORVELIN_ROOT/fuzz/lsan.supp:print_suppressions=0"
export ASAN_SYMBOLIZER_PATH=${ASAN_SYMBOLIZER_PATH:-$(command -v llvm-symbolizer || true)}
export QT_QPA_PLATFORM=offscreen

werror=OFF
[ "${CI:-}" = "true" ] && werror=ON
CC=clang CXX=clang++ cmake -S "$KORVELIN_ROOT" -B "$KORVELIN_SANITIZE_BUILD" -G Ninja \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKORVELIN_WERROR=$werror -DKORVELIN_BENCH=OFF \
    -DKORVELIN_SANITIZE=ON -DKORVELIN_FUZZ=ON >/dev/null
cmake --build "$KORVELIN_SANITIZE_BUILD"

# The tests' reports also go to files, so that a report in a child process fails the run even
# where the test expected that child to fail for its own reasons. The layer and format checks
# read the sources, which the plain suite checks already.
reports="$KORVELIN_SANITIZE_BUILD/sanitizer-reports"
rm -rf "$reports" && mkdir -p "$reports"
tested=0
ASAN_OPTIONS="$ASAN_OPTIONS:log_path=$reports/asan" UBSAN_OPTIONS="$UBSAN_OPTIONS:log_path=$reports/ubsan" \
    ctest --test-dir "$KORVELIN_SANITIZE_BUILD" --output-on-failure -j "$(nproc)" --timeout 600 \
        -E '^(layer_check|format_check)$' ||
    tested=$?
if [ -n "$(ls -A "$reports")" ]; then
    echo "Sanitizer reports:"
    cat "$reports"/*
    exit 1
fi
[ "$tested" -eq 0 ] || exit "$tested"

[ "$fuzz_seconds" -gt 0 ] || exit 0
runs="$KORVELIN_SANITIZE_BUILD/fuzz/runs"
for fuzzer in "$KORVELIN_SANITIZE_BUILD"/fuzz/fuzz_*; do
    name=$(basename "$fuzzer")
    # New inputs go to a scratch corpus; the seeds are only read.
    rm -rf "${runs:?}/$name" && mkdir -p "$runs/$name/corpus"
    # No input of a few kilobytes may make the ABF reader allocate what its header announces.
    malloc_limit=2048
    [ "$name" = fuzz_abf_file ] && malloc_limit=64
    echo "Fuzzing $name for $fuzz_seconds s"
    (cd "$runs/$name" && "$fuzzer" -max_total_time="$fuzz_seconds" -timeout=20 \
        -rss_limit_mb=2048 -malloc_limit_mb=$malloc_limit -print_final_stats=1 corpus \
        "$KORVELIN_SANITIZE_BUILD/fuzz/seeds/$name" >log 2>&1) || { cat "$runs/$name/log"; exit 1; }
    grep -E '^(#[0-9]+.*DONE|stat::number_of_executed_units)' "$runs/$name/log" || true
done
