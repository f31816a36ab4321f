#!/usr/bin/env bash
# Installs, on Debian 12, the packages that building and testing Vorun need, and only those missing.
#   scripts/install-deps.sh          everything the test command and the longer runs need: both
#                                    builds, tests, sanitizers, fuzzing, packaging, matches, valgrind,
#                                    and the Windows and ARM64 cross builds with Wine and qemu-user
#   scripts/install-deps.sh --build  only what building vorun64, vorun32 and the unit tests needs
#   scripts/install-deps.sh --peers  everything, and the engines the README's figures are measured
#                                    against (sjeng, as /usr/games/sjeng)
# This is the one list: no other script installs anything.
# Without root, it names the missing packages with the apt-get command to run, and fails.
set -euo pipefail

# g++-12-multilib brings the 32-bit C++ library and the 32-bit sanitizer runtimes for vorun32. Not
# g++-multilib: its gcc-multilib conflicts with every cross compiler, ARM64's included, for the one
# link it adds (/usr/include/asm), which the build makes in its own folder instead.
build_packages=(g++ g++-12-multilib make cmake libgtest-dev)
# clang and its runtime for the fuzz target; dpkg-dev (dpkg-shlibdeps) and file for the Debian
# package, lintian, man-db and groff-base to check it; xvfb, xauth, xboard, polyglot, python3 and
# the opponents for the matches (glaurung plays in the long ones); valgrind for instruction counts.
other_packages=(clang libclang-rt-14-dev dpkg-dev file lintian man-db groff-base
    xvfb xauth xboard polyglot python3 fairymax stockfish glaurung valgrind)
# zip and unzip make and check the Windows release archives.
other_packages+=(zip unzip)
# The cross builds: MinGW-w64 for both Windows executables, GCC 12 for ARM64 Linux, and the
# emulators their tests run under (wine32 is an i386 package: the architecture is added below).
cross_packages=(g++-mingw-w64-x86-64 g++-mingw-w64-i686 g++-12-aarch64-linux-gnu qemu-user
    wine wine64 wine32:i386)
peer_packages=(sjeng)

case "${1:-}" in
    "") wanted=("${build_packages[@]}" "${other_packages[@]}" "${cross_packages[@]}") ;;
    --build) wanted=("${build_packages[@]}") ;;
    --peers) wanted=("${build_packages[@]}" "${other_packages[@]}" "${cross_packages[@]}" "${peer_packages[@]}") ;;
    *)
        echo "usage: $0 [--build | --peers]" >&2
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
[[ " ${missing[*]}" == *:i386* ]] && command_line="dpkg --add-architecture i386 && $command_line"
if [ "$(id -u)" -ne 0 ]; then
    echo "install-deps: missing packages: ${missing[*]}" >&2
    echo "install-deps: as root, run:  $command_line" >&2
    exit 1
fi

echo "install-deps: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
for package in "${missing[@]}"; do
    if [[ $package == *:i386 ]] && ! dpkg --print-foreign-architectures | grep -qx i386; then
        dpkg --add-architecture i386
    fi
done
# Standard input stays untouched: a caller may be piping UCI commands behind this script.
apt-get update < /dev/null
apt-get install -y "${missing[@]}" < /dev/null
