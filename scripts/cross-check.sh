#!/usr/bin/env bash
# Builds the Windows x64 and x86 executables and the ARM64 Linux one (the CMake presets) and checks
# them where they run here: the Windows ones under Wine, the ARM64 one under qemu-user.
#   - in each preset folder, the quick CTest checks: the perft suite and the perft positions,
#     the four output digests and the bench signature, all through the emulator;
#   - the end-to-end tests that apply on every platform (the command loop, go and its limits,
#     stop and quit during a search, line ends, the host faults), from the native test binary,
#     against each engine: under Wine straight from a Linux pipe (which Windows cannot peek) and
#     through tests/windows/relay.cpp, which hands the engine pipes that a Windows parent made.
#   scripts/cross-check.sh [NATIVE_BUILD_DIR]   (default build; its vorun-e2e runs the tests)
# Wine runs in its own prefix under build/, with one wineserver kept for the whole run: without
# it every start would set the prefix up again, about 1.5 s each.
set -uo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root" || exit 2
native=${1:-build}
jobs=$(nproc)
presets=(windows-x64 windows-x86 linux-arm64)
# What runs on every platform; the rest of the end-to-end tests hand the engine POSIX descriptors
# (FIFOs, non-blocking pipes, signals) or compare the two native builds.
e2e_filter='CommandLoop.*:Go.*:LineEnds.*:HostFaults.EngineEndsPromptly*:PositionLine.PromotionLetter*'
e2e_filter+=':PositionLine.UnmatchedText*:Search.MateInOne*:Search.NoLegalRootMove:Search.RepetitionScoresZero'

failures=0
fail() {
    echo "cross-check: FAILED: $*" >&2
    failures=$((failures + 1))
}

for preset in "${presets[@]}"; do
    echo "cross-check: building $preset"
    if ! { cmake --preset "$preset" > /dev/null && cmake --build --preset "$preset" -j"$jobs" > /dev/null; }; then
        echo "cross-check: the $preset build failed" >&2
        exit 1
    fi
done
if ! cmake --build "$native" -j"$jobs" --target vorun-e2e > /dev/null; then
    echo "cross-check: the native end-to-end tests do not build in $native" >&2
    exit 1
fi

# The server is started first, so that it stays for the whole stage; a server left by an earlier
# start is given time to end. Then wineboot sets the prefix up, or starts it: the first Windows
# program of a server starts Wine's services, which keep its standard handles open, so that one
# must not be a test whose output pipe is waited on to its end.
export WINEPREFIX=$root/build/wine-prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
mkdir -p "$WINEPREFIX"
if ! wineserver -p 2> /dev/null && ! { timeout 30 wineserver -w; wineserver -p; }; then
    echo "cross-check: wineserver -p failed (is a check already running Wine in $WINEPREFIX?)" >&2
    exit 1
fi
trap 'wineserver -k 2> /dev/null; wineserver -w 2> /dev/null' EXIT
boot=()
if [ ! -f "$WINEPREFIX/system.reg" ]; then
    echo "cross-check: setting up the Wine prefix $WINEPREFIX"
    boot=(--init)
fi
wineboot "${boot[@]}" < /dev/null > /dev/null 2>&1 || { echo "cross-check: wineboot failed" >&2; exit 1; }

for preset in "${presets[@]}"; do
    echo "cross-check: quick checks of $preset"
    ctest --test-dir "build/$preset" -LE slow --output-on-failure --no-tests=error -j"$jobs" ||
        fail "the checks of $preset"
done

# wrapper NAME COMMAND...: a script that starts the engine with COMMAND, for VORUN_ENGINE.
wrappers=$root/build/cross-engines
mkdir -p "$wrappers"
wrapper() {
    local name=$1
    shift
    printf '#!/bin/sh\nexec %s\n' "$*" > "$wrappers/$name"
    chmod +x "$wrappers/$name"
    echo "$wrappers/$name"
}
windows_path() { echo "Z:${1//\//\\}"; }

engines=()
for pair in windows-x64/vorun64 windows-x86/vorun32; do
    exe=$root/build/$pair.exe
    relay=$root/build/${pair%/*}/vorun-relay.exe
    engines+=("$(wrapper "${pair%/*}-linux-pipe" wine "$exe")")
    engines+=("$(wrapper "${pair%/*}-windows-pipe" wine "$relay" "'$(windows_path "$exe")'")")
done
engines+=("$(wrapper linux-arm64 qemu-aarch64 "$root/build/linux-arm64/vorun64")")

for engine in "${engines[@]}"; do
    echo "cross-check: end-to-end tests through $(basename "$engine")"
    VORUN_ENGINE=$engine VORUN_TEST_DATA=$root/tests/data "$native/vorun-e2e" --gtest_filter="$e2e_filter" \
        --gtest_brief=1 || fail "the end-to-end tests through $(basename "$engine")"
done

if [ $failures -ne 0 ]; then
    echo "cross-check: $failures check(s) failed" >&2
    exit 1
fi
echo "cross-check: the Windows x64 and x86 and ARM64 Linux executables pass"
