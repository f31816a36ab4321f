#!/usr/bin/env bash
# Builds vorun64 and vorun32 with every test and runs them, then checks the Windows and ARM64
# executables under Wine and qemu-user, then the same native tests under AddressSanitizer and
# UndefinedBehaviorSanitizer, then the bench signature, the output digests, a short fuzz run and a
# short match.
# Stops at the first failing stage with its exit status; prints one summary line per stage.
# With CI=true, warnings are errors in build/.
set -uo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root" || exit 2
jobs=$(nproc)
werror=OFF
[ "${CI:-}" = "true" ] && werror=ON

summary=()
started_all=$SECONDS

print_summary() {
    echo
    echo "==== test-all summary ===="
    printf '%s\n' "${summary[@]}"
    echo "total $((SECONDS - started_all)) s"
}

# stage NAME COMMAND...: runs the command with no standard input; records and prints the result.
stage() {
    local name=$1
    shift
    echo
    echo "==== stage: $name"
    local started=$SECONDS
    "$@" < /dev/null
    local status=$?
    local line
    if [ $status -eq 0 ]; then
        line=$(printf 'PASS  %-16s %5d s' "$name" $((SECONDS - started)))
        summary+=("$line")
        echo "test-all: $line"
    else
        line=$(printf 'FAIL  %-16s %5d s  (exit %d)' "$name" $((SECONDS - started)) $status)
        summary+=("$line")
        echo "test-all: $line"
        print_summary
        exit $status
    fi
}

build_release() {
    cmake -S . -B build -DVORUN_BUILD_32=ON -DVORUN_TESTS=ON -DVORUN_SANITIZE=OFF -DVORUN_WERROR=$werror &&
        cmake --build build -j"$jobs" || return
    # The 32-bit executable must really be one: ELF class byte 1 (64-bit is 2).
    local class
    class=$(od -An -tu1 -j4 -N1 build/vorun32 | tr -d ' ')
    if [ "$class" != 1 ]; then
        echo "build/vorun32 is not a 32-bit executable (ELF class $class)"
        return 1
    fi
}

run_ctest() {
    ctest --test-dir "$1" -LE slow --output-on-failure --no-tests=error -j"$jobs"
}

# A sanitizer report must never pass for an ordinary engine exit: quit already exits with 1.
run_ctest_sanitized() {
    ASAN_OPTIONS="${ASAN_OPTIONS:-exitcode=86:detect_leaks=1}" \
        UBSAN_OPTIONS="${UBSAN_OPTIONS:-exitcode=87:print_stacktrace=1:halt_on_error=1}" run_ctest "$1"
}

# The 32-bit sanitizer build needs the lib32 asan and ubsan runtimes; find out by running a probe.
sanitizer_32_works() {
    local probe
    probe=$(mktemp -d) || return 1
    printf 'int main(int argc, char**) { int a[2] = {0, 0}; return a[argc - 1]; }\n' > "$probe/probe.cpp"
    ${CXX:-c++} -m32 -fsanitize=address,undefined -fno-sanitize-recover=all "$probe/probe.cpp" -o "$probe/probe" \
        > /dev/null 2>&1 && "$probe/probe" > /dev/null 2>&1
    local status=$?
    rm -rf "$probe"
    return $status
}

asan_32=ON
build_sanitized() {
    cmake -S . -B build-asan -DVORUN_BUILD_32=$asan_32 -DVORUN_TESTS=ON -DVORUN_SANITIZE=ON -DVORUN_WERROR=OFF &&
        cmake --build build-asan -j"$jobs"
}

stage dependencies bash scripts/install-deps.sh
stage layers bash scripts/check-layers.sh
stage build build_release
stage tests run_ctest build
stage cross bash scripts/cross-check.sh build
stage package bash scripts/package-check.sh build
stage release bash scripts/release-check.sh build

if ! sanitizer_32_works; then
    asan_32=OFF
    echo "test-all: 32-bit sanitizer runtimes do not work here; build-asan/ is 64-bit only"
fi
stage asan-build build_sanitized
stage asan-tests run_ctest_sanitized build-asan

stage bench-signature bash scripts/bench-check.sh build
stage output-digest bash scripts/output-digest.sh build
stage fuzz bash scripts/fuzz.sh --seconds 60 --build both
stage match bash scripts/match.sh --ci --build-dir build

print_summary
echo "test-all: all stages passed"
