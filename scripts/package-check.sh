#!/usr/bin/env bash
# Builds the Debian package from an already configured build folder and checks what a user gets:
# the file list, owners and modes, lintian (fails on errors), the manual page under groff and man,
# and a short UCI session through both executables, once unpacked from the package and once
# installed with cmake --install into a scratch prefix.
#   scripts/package-check.sh [BUILD_DIR]    (default: build)
set -uo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
failures=0
fail() {
    echo "package-check: FAIL: $*" >&2
    failures=$((failures + 1))
}

version=$(sed -n 's/^CMAKE_PROJECT_VERSION:[A-Z]*=//p' "$build/CMakeCache.txt" 2> /dev/null)
if [ -z "$version" ]; then
    echo "package-check: no project version in $build/CMakeCache.txt: configure $build first" >&2
    exit 2
fi
deb="$build/vorun_${version}_amd64.deb"
rm -f "$deb"
cmake --build "$build" --target package > "$build/package.log" 2>&1 || {
    cat "$build/package.log" >&2
    echo "package-check: building the package failed" >&2
    exit 1
}
[ -f "$deb" ] || { echo "package-check: $deb was not made" >&2; exit 1; }
echo "package-check: built $(basename "$deb")"

scratch=$(mktemp -d) || exit 2
trap 'rm -rf "$scratch"' EXIT

# The files and links below a root, one relative path a line, sorted.
listing() { (cd "$1" && find . \( -type f -o -type l \) | sed 's|^\./||' | LC_ALL=C sort); }

# check_tree ROOT PREFIX: the installed files, then the page and a session through each executable.
check_tree() {
    local tree=$1 prefix=$2 expected
    expected=$(
        LC_ALL=C sort <<EOF
${prefix}games/vorun64
${prefix}games/vorun32
${prefix}share/man/man6/vorun.6.gz
${prefix}share/man/man6/vorun64.6.gz
${prefix}share/man/man6/vorun32.6.gz
${prefix}share/doc/vorun/README.md
${prefix}share/doc/vorun/copyright
${prefix}share/doc/vorun/changelog.gz
${prefix}share/doc/vorun/polyglot.ini
${prefix}share/doc/vorun/vorun64.eng
${prefix}share/doc/vorun/vorun32.eng
EOF
    )
    local actual
    actual=$(listing "$tree")
    if [ "$actual" != "$expected" ]; then
        fail "files under $tree differ from the expected list:"
        diff <(echo "$expected") <(echo "$actual") >&2
    fi

    local man_dir="$tree/${prefix}share/man/man6" page
    local warnings
    warnings=$(gzip -dc "$man_dir/vorun.6.gz" | LC_ALL=C.UTF-8 groff -ww -man -z 2>&1)
    [ -z "$warnings" ] || fail "groff -ww -man -z on vorun.6.gz: $warnings"
    for page in vorun.6.gz vorun64.6.gz vorun32.6.gz; do
        local text
        text=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -P cat -l "$man_dir/$page" 2> "$scratch/man.err")
        [ -s "$scratch/man.err" ] && fail "man -l $page warns: $(cat "$scratch/man.err")"
        grep -q 'vorun64' <<< "$text" && grep -q '^EXIT STATUS' <<< "$text" ||
            fail "man -l $page does not render the page"
    done

    local bits
    for bits in 64 32; do session "$tree/${prefix}games/vorun$bits"; done
}

# session ENGINE: uci, isready, position, go depth 3 and quit, run in a scratch working directory.
session() {
    local engine=$1 work output status
    work=$(mktemp -d -p "$scratch") || return
    output=$(cd "$work" && printf 'uci\nisready\nposition startpos\ngo depth 3\nquit\n' | timeout 60 "$engine")
    status=$?
    local problems=()
    [ $status -eq 1 ] || problems+=("exit status $status, not 1")
    grep -qx 'id name Vorun_x1_0_Beta' <<< "$output" || problems+=("no 'id name Vorun_x1_0_Beta'")
    grep -qx 'uciok ' <<< "$output" || problems+=("no 'uciok '")
    grep -qx 'readyok ' <<< "$output" || problems+=("no 'readyok '")
    grep -qE '^bestmove [a-h][1-8][a-h][1-8]$' <<< "$output" || problems+=("no bestmove")
    [ -f "$work/_TEST_DEEPENING.txt" ] || problems+=("no _TEST_DEEPENING.txt in the working directory")
    if [ ${#problems[@]} -eq 0 ]; then
        echo "package-check: $engine: uciok, readyok, $(grep '^bestmove' <<< "$output"), exit 1"
    else
        fail "$engine: $(printf '%s; ' "${problems[@]}")output:"
        echo "$output" >&2
    fi
}

# The package: owners, modes and dependencies, then the unpacked tree.
echo "package-check: Depends: $(dpkg-deb -f "$deb" Depends)"
dpkg-deb -f "$deb" Depends | grep -q 'libc6-i386' || fail "Depends does not name libc6-i386 for vorun32"
bad_entries=$(dpkg-deb -c "$deb" | awk '
    $2 != "root/root" { print; next }
    /^d/ && $1 != "drwxr-xr-x" { print; next }
    /^-/ && $6 ~ /\/games\// && $1 != "-rwxr-xr-x" { print; next }
    /^-/ && $6 !~ /\/games\// && $1 != "-rw-r--r--" { print }')
[ -z "$bad_entries" ] || fail "package entries with a wrong owner or mode:"$'\n'"$bad_entries"
dpkg-deb -x "$deb" "$scratch/deb" || fail "dpkg-deb -x failed"
check_tree "$scratch/deb" usr/

echo "package-check: lintian $(lintian --version | sed 's/^Lintian v//')"
# Lintian warns when run as root; that line is not about the package.
lintian --fail-on error "$deb" 2>&1 | grep -v '^running with root privileges'
[ "${PIPESTATUS[0]}" -eq 0 ] || fail "lintian reports errors"

# The same rules through cmake --install.
cmake --install "$build" --prefix "$scratch/prefix" > "$scratch/install.log" 2>&1 ||
    { cat "$scratch/install.log" >&2; fail "cmake --install failed"; }
check_tree "$scratch/prefix" ""

if [ $failures -ne 0 ]; then
    echo "package-check: $failures check(s) failed" >&2
    exit 1
fi
echo "package-check: package and install pass"
