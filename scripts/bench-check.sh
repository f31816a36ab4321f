#!/bin/sh
# Checks that vorun-bench and vorun-bench32 both print the node signature kept in
# tests/data/bench-signature.txt.
#   scripts/bench-check.sh [BUILD_DIR]       configure and build if needed, check both builds
#   scripts/bench-check.sh --binary BENCH... check the given bench programs only
# VORUN_RUNNER, when set, is the command that runs them (wine, qemu-aarch64) for a cross build.
set -u
root=$(cd "$(dirname "$0")/.." && pwd)
expected=$(tr -d ' \n\r' < "$root/tests/data/bench-signature.txt")

if [ "${1:-}" = "--binary" ]; then
    shift
    benches="$*"
else
    build=${1:-"$root/build"}
    if [ ! -f "$build/CMakeCache.txt" ]; then
        cmake -S "$root" -B "$build" > /dev/null || exit 2
    fi
    if ! log=$(cmake --build "$build" -j4 --target vorun-bench vorun-bench32 2>&1); then
        printf '%s\n' "$log" >&2
        echo "bench-check: build failed in $build" >&2
        exit 2
    fi
    benches="$build/vorun-bench $build/vorun-bench32"
fi
[ -n "$benches" ] || { echo "bench-check: no bench program given" >&2; exit 2; }

status=0
report=""
for bench in $benches; do
    output=$(timeout 1200 ${VORUN_RUNNER:-} "$bench")
    run=$?
    got=$(printf '%s\n' "$output" | sed -n 's/^signature //p')
    report="$report
  $bench: ${got:-none} (exit $run)"
    if [ "$run" -ne 0 ] || [ "$got" != "$expected" ]; then
        status=1
        printf '%s\n' "$output" >&2
    fi
done

if [ $status -eq 0 ]; then
    echo "bench signature $expected:$report"
else
    echo "BENCH SIGNATURE MISMATCH: expected $expected, got$report" >&2
fi
exit $status
