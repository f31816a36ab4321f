#!/bin/bash
# Checks that scripts/match.sh --ci fails, naming the fault, when the engine under test answers an
# illegal move, a malformed move, nothing at all, or dies during a game.
set -uo pipefail

repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
work="$repo/match-work/self-test"
rm -rf "$work"
mkdir -p "$work"

# mode, then the words the summary must show for the game vorun64 lost.
cases=(
    "illegal|illegal move, lost by vorun"
    "garbage|illegal move, lost by vorun"
    "silent|time, lost by vorun"
    "crash|child exited with status 3"
)

run_case() {
    local mode=$1 expected=$2 fake="$work/$1/build"
    mkdir -p "$fake"
    printf '#!/bin/bash\nexec %q %q 3\n' "$repo/tests/match/broken_engine.sh" "$mode" >"$fake/vorun64"
    chmod +x "$fake/vorun64"
    "$repo/scripts/match.sh" --ci --build 64 --build-dir "$fake" --out "$work/$mode/run" >"$work/$mode/output" 2>&1
    local status=$?
    if [ "$status" -eq 1 ] && grep -q -F -- "$expected" "$work/$mode/output"; then
        echo "ok: $mode"
    else
        echo "FAILED: $mode (status $status, expected \"$expected\"; see $work/$mode/output)"
        return 1
    fi
}

pids=()
for c in "${cases[@]}"; do
    run_case "${c%%|*}" "${c#*|}" &
    pids+=($!)
done
failed=0
for p in "${pids[@]}"; do wait "$p" || failed=1; done
exit $failed
