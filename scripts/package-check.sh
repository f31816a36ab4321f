#!/usr/bin/env bash
# Builds the Debian packages (vorun and vorun32) from an already configured build folder and checks
# what a user gets: each package's files, owners, modes and Depends, lintian (fails on errors), the
# manual page under groff and man, and a short UCI session through both executables, once unpacked
# from the packages and once installed with cmake --install into a scratch prefix. As root it also
# installs them with apt-get: vorun alone must bring no 32-bit package, and removing both must
# leave none of their files behind.
#   scripts/package-check.sh [BUILD_DIR]    (default: build)
set -uo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd) || exit 2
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
deb32="$build/vorun32_${version}_amd64.deb"
rm -f "$deb" "$deb32"
cmake --build "$build" --target package > "$build/package.log" 2>&1 || {
    cat "$build/package.log" >&2
    echo "package-check: building the package failed" >&2
    exit 1
}
for package in "$deb" "$deb32"; do
    [ -f "$package" ] || { echo "package-check: $package was not made" >&2; exit 1; }
done
echo "package-check: built $(basename "$deb") and $(basename "$deb32")"

scratch=$(mktemp -d) || exit 2
trap 'rm -rf "$scratch"' EXIT
# shellcheck source=uci-session.sh
source "$root/scripts/uci-session.sh"

# The files and links below a root, one relative path a line, sorted.
listing() { (cd "$1" && find . \( -type f -o -type l \) | sed 's|^\./||' | LC_ALL=C sort); }

# The files of each package, below the prefix.
files_vorun="games/vorun64
share/man/man6/vorun.6.gz
share/man/man6/vorun64.6.gz
share/doc/vorun/README.md
share/doc/vorun/copyright
share/doc/vorun/changelog.gz
share/doc/vorun/polyglot.ini
share/doc/vorun/vorun64.eng"
files_vorun32="games/vorun32
share/man/man6/vorun32.6.gz
share/doc/vorun32/copyright
share/doc/vorun32/changelog.gz
share/doc/vorun32/vorun32.eng"

# check_files ROOT PREFIX LIST: the files and links below ROOT are those of LIST, under PREFIX.
check_files() {
    local tree=$1 prefix=$2 expected actual
    expected=$(sed "s|^|$prefix|" <<< "$3" | LC_ALL=C sort)
    actual=$(listing "$tree")
    if [ "$actual" != "$expected" ]; then
        fail "files under $tree differ from the expected list:"
        diff <(echo "$expected") <(echo "$actual") >&2
    fi
}

# check_tree ROOT PREFIX: both packages' files, then the page and a session through each executable.
check_tree() {
    local tree=$1 prefix=$2
    check_files "$tree" "$prefix" "$files_vorun"$'\n'"$files_vorun32"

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
    for bits in 64 32; do
        uci_session "$tree/${prefix}games/vorun$bits" | sed 's/^/package-check: /' ||
            fail "the session through ${prefix}games/vorun$bits failed"
    done
}

# The packages: owners, modes and relations, then each one's files, then both unpacked together.
# vorun names only 64-bit libraries; vorun32 names amd64's 32-bit ones, whatever architectures this
# machine has enabled, and vorun for its manual page.
suggests="polyglot, xboard | scid | pychess"
depends=$(dpkg-deb -f "$deb" Depends)
depends32=$(dpkg-deb -f "$deb32" Depends)
echo "package-check: vorun Depends: $depends"
echo "package-check: vorun32 Depends: $depends32"
grep -qE '(^|, )libc6 \(>= [0-9.]+\)' <<< "$depends" || fail "vorun's Depends does not name libc6"
grep -qE 'i386|lib32' <<< "$depends" && fail "vorun's Depends names a 32-bit package"
for library in 'libc6-i386' 'lib32stdc\+\+6' 'lib32gcc-s1'; do
    grep -qE "(^|, )$library \(>= [0-9.]+\)" <<< "$depends32" || fail "vorun32's Depends does not name ${library//\\/}"
done
grep -qE "(^|, )libc6 \(|:i386" <<< "$depends32" && fail "vorun32's Depends names a 64-bit or i386 C library"
grep -qE "(^|, )vorun \(= $version\)" <<< "$depends32" || fail "vorun32's Depends does not name vorun (= $version)"
for package in "$deb" "$deb32"; do
    [ "$(dpkg-deb -f "$package" Suggests)" = "$suggests" ] ||
        fail "$(basename "$package"): Suggests is '$(dpkg-deb -f "$package" Suggests)', not '$suggests'"
    bad_entries=$(dpkg-deb -c "$package" | awk '
        $2 != "root/root" { print; next }
        /^d/ && $1 != "drwxr-xr-x" { print; next }
        /^-/ && $6 ~ /\/games\// && $1 != "-rwxr-xr-x" { print; next }
        /^-/ && $6 !~ /\/games\// && $1 != "-rw-r--r--" { print }')
    [ -z "$bad_entries" ] || fail "$(basename "$package") entries with a wrong owner or mode:"$'\n'"$bad_entries"
done
dpkg-deb -x "$deb" "$scratch/vorun" && dpkg-deb -x "$deb32" "$scratch/vorun32" || fail "dpkg-deb -x failed"
check_files "$scratch/vorun" usr/ "$files_vorun"
check_files "$scratch/vorun32" usr/ "$files_vorun32"
dpkg-deb -x "$deb" "$scratch/deb" && dpkg-deb -x "$deb32" "$scratch/deb" || fail "dpkg-deb -x failed"
check_tree "$scratch/deb" usr/

echo "package-check: lintian $(lintian --version | sed 's/^Lintian v//')"
# Lintian warns when run as root; that line is not about the package.
lintian --fail-on error "$deb" "$deb32" 2>&1 | grep -v '^running with root privileges'
[ "${PIPESTATUS[0]}" -eq 0 ] || fail "lintian reports errors"

# The same rules through cmake --install.
cmake --install "$build" --prefix "$scratch/prefix" > "$scratch/install.log" 2>&1 ||
    { cat "$scratch/install.log" >&2; fail "cmake --install failed"; }
check_tree "$scratch/prefix" ""

# What apt-get would install on a machine with nothing installed yet: vorun brings no 32-bit
# package, and vorun32 brings amd64's 32-bit libraries (not i386 ones). Simulated, so any user can
# run it, but it needs apt's package lists (apt-get update).
# simulate DEB...: the names apt-get would install, one a line.
simulate() {
    apt-get install -s -q -o Dir::State::status=/dev/null "$@" < /dev/null 2> "$scratch/apt.err" |
        sed -n 's/^Inst \([^ ]*\) ([^)]*\[\([a-z0-9]*\)\]).*/\1:\2/p'
}
pulled=$(simulate "$deb")
echo "package-check: apt-get install ./$(basename "$deb") on an empty system installs:" $pulled
grep -qx 'vorun:amd64' <<< "$pulled" || fail "no simulated install of vorun: $(cat "$scratch/apt.err")"
grep -E 'i386|lib32' <<< "$pulled" && fail "installing vorun alone would bring 32-bit packages"
pulled=$(simulate "$deb" "$deb32")
for library in libc6-i386:amd64 lib32stdc++6:amd64 lib32gcc-s1:amd64 vorun32:amd64; do
    grep -qxF "$library" <<< "$pulled" || fail "installing vorun32 would not bring $library: $pulled"
done
grep ':i386$' <<< "$pulled" && fail "installing vorun32 would bring i386 packages"

# The real thing, as root: install vorun, then vorun32, start each by name, remove both.
apt_get() {
    apt-get -y -q -o DPkg::Lock::Timeout=300 "$@" < /dev/null > "$scratch/apt.log" 2>&1 ||
        { cat "$scratch/apt.log" >&2; fail "apt-get $*"; return 1; }
}
installed() { dpkg-query -W -f='${Package}:${Architecture} ${Status}\n' | awk '$NF == "installed" { print $1 }' | LC_ALL=C sort; }
install_and_remove() {
    local package before added owned left directory
    for package in vorun vorun32; do
        if dpkg-query -W -f='${Status}' "$package" 2> /dev/null | grep -q ' installed$'; then
            echo "package-check: removing $package, left installed by an earlier run"
            apt_get remove vorun vorun32 || return
        fi
    done
    before=$(installed)
    apt_get install "$deb" || return
    added=$(LC_ALL=C comm -13 <(echo "$before") <(installed))
    [ "$added" = "vorun:amd64" ] || fail "apt-get install of vorun installed: $added"
    [ "$(PATH=/usr/games:$PATH command -v vorun64)" = /usr/games/vorun64 ] || fail "vorun64 is not on the path"
    PATH=/usr/games:$PATH uci_session vorun64 | sed 's/^/package-check: installed /' ||
        fail "the session through the installed vorun64 failed"
    apt_get install "$deb32" || return
    PATH=/usr/games:$PATH uci_session vorun32 | sed 's/^/package-check: installed /' ||
        fail "the session through the installed vorun32 failed"
    owned=$(dpkg -L vorun vorun32 | while read -r path; do [ -f "$path" ] || [ -L "$path" ] && echo "$path"; done)
    [ "$(wc -l <<< "$owned")" -eq 13 ] || fail "the packages installed $(wc -l <<< "$owned") files, not 13"
    apt_get remove vorun vorun32 || return
    left=$(while read -r path; do [ -e "$path" ] || [ -L "$path" ] && echo "$path"; done <<< "$owned")
    [ -z "$left" ] || fail "removing vorun and vorun32 left: $left"
    for directory in /usr/share/doc/vorun /usr/share/doc/vorun32; do
        [ ! -e "$directory" ] || fail "removing the packages left $directory"
    done
    [ "$(installed)" = "$before" ] || fail "after removing vorun and vorun32 the installed packages differ"
    echo "package-check: apt-get installed vorun (adding only vorun) and vorun32, both ran; removed, no file left"
}
if [ "$(id -u)" -eq 0 ]; then
    install_and_remove
else
    echo "package-check: not root: apt-get install and remove not tried"
fi

if [ $failures -ne 0 ]; then
    echo "package-check: $failures check(s) failed" >&2
    exit 1
fi
echo "package-check: packages and install pass"
