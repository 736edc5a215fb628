#!/usr/bin/env bash
# Sets up, builds and runs every test: once in a normal build, once with AddressSanitizer and
# UndefinedBehaviorSanitizer. Warnings are errors. Ends with the test runner's summaries.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"

"$root/tools/setup.sh"

jobs="${JOBS:-$(nproc)}"
export JOBS="$jobs"
export CTEST_OUTPUT_ON_FAILURE=1
# Each test sets its own sanitizer options (cmake/VrelTesting.cmake); the same ones serve the
# test runner's listing of the tests.
# The leak checker is told not to follow the threads' dynamic TLS blocks: on some systems its
# tracer reads a stale block at exit and dies ("Tracer caught signal 11"), failing a test whose
# run was clean (a fault of the sanitizer runtime, seen with Debian 12's).
export ASAN_OPTIONS="allocator_may_return_null=1:alloc_dealloc_mismatch=0:detect_leaks=1:abort_on_error=1:intercept_tls_get_addr=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"

summaries=()
run_suite() {
    local name="$1" build="$2"
    shift 2
    echo "== $name build: $build"
    # A function called on the left of || runs without set -e: a failed build must end the run
    # here, or the tests would run the binaries of an older build.
    if ! "$root/tools/build.sh" "$build" -DVREL_WERROR=ON "$@"; then
        echo "== $name build FAILED" >&2
        exit 1
    fi
    echo "== $name tests"
    local log="$build/ctest.log"
    local status=0
    ctest --test-dir "$build" --parallel "$jobs" --output-on-failure 2>&1 | tee "$log" || status=$?
    summaries+=("$name: $(grep -E 'tests passed|tests failed' "$log" | tail -n 1)")
    return "$status"
}

failed=0
run_suite "normal" "$root/build/release" -DCMAKE_BUILD_TYPE=RelWithDebInfo || failed=1
run_suite "sanitizer" "$root/build/sanitize" -DCMAKE_BUILD_TYPE=Debug -DVREL_SANITIZE=ON || failed=1

# The fuzz targets of the readers of outside input, for a bounded time each.
echo "== fuzzing"
if FUZZ_SECONDS="${FUZZ_SECONDS:-25}" "$root/tools/fuzz.sh" "$root/build/fuzz" > "$root/build/fuzz.log" 2>&1; then
    summaries+=("fuzzing: $(tail -n 1 "$root/build/fuzz.log")")
else
    tail -n 40 "$root/build/fuzz.log"
    summaries+=("fuzzing: FAILED (build/fuzz.log)")
    failed=1
fi

echo
echo "== Summary"
for line in "${summaries[@]}"; do
    echo "$line"
done
if [[ -f "$root/build/fuzz/failures.txt" ]]; then
    # Last, where a short excerpt of the log still shows them.
    echo "== Fuzz findings"
    cat "$root/build/fuzz/failures.txt"
fi
if [[ $failed -ne 0 ]]; then
    echo "FAILED"
    exit 1
fi
echo "ALL TESTS PASSED"
