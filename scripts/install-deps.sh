#!/usr/bin/env bash
# Installs, on Debian 12, the packages that building and testing Vorun need, and only those missing.
#   scripts/install-deps.sh          everything: both builds, tests, sanitizers, fuzzing, matches, valgrind
#   scripts/install-deps.sh --build  only what building vorun64, vorun32 and the unit tests needs
# Without root, it names the missing packages with the apt-get command to run, and fails.
set -euo pipefail

# g++-multilib brings the 32-bit C++ library and the 32-bit sanitizer runtimes for vorun32.
build_packages=(g++ g++-multilib make cmake libgtest-dev)
# clang and its runtime for the fuzz target; xvfb, xauth, xboard, polyglot and the opponents
# for the match test; valgrind for instruction counts.
other_packages=(clang libclang-rt-14-dev xvfb xauth xboard polyglot fairymax stockfish valgrind)

case "${1:-}" in
    "") wanted=("${build_packages[@]}" "${other_packages[@]}") ;;
    --build) wanted=("${build_packages[@]}") ;;
    *)
        echo "usage: $0 [--build]" >&2
        exit 2
        ;;
esac

if ! command -v dpkg-query > /dev/null || ! command -v apt-get > /dev/null; then
    echo "install-deps: dpkg-query and apt-get not found; on a Debian 12 machine, install: ${wanted[*]}" >&2
    exit 1
fi

missing=()
for package in "${wanted[@]}"; do
    status=$(dpkg-query -W -f='${Status}' "$package" 2> /dev/null || true)
    [ "$status" = "install ok installed" ] || missing+=("$package")
done

if [ ${#missing[@]} -eq 0 ]; then
    echo "install-deps: all ${#wanted[@]} packages present"
    exit 0
fi

command_line="apt-get update && DEBIAN_FRONTEND=noninteractive apt-get install -y ${missing[*]}"
if [ "$(id -u)" -ne 0 ]; then
    echo "install-deps: missing packages: ${missing[*]}" >&2
    echo "install-deps: as root, run:  $command_line" >&2
    exit 1
fi

echo "install-deps: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
# Standard input stays untouched: a caller may be piping UCI commands behind this script.
apt-get update < /dev/null
apt-get install -y "${missing[@]}" < /dev/null
