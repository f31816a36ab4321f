#!/usr/bin/env bash
# Checks the release archives as a user gets them: scripts/release.sh makes them twice and the two
# runs must give the same bytes; SHA256SUMS verifies; each archive holds exactly the expected files
# under one folder named like it, owned by 0 with one time; the documents are the tree's own (CR LF
# for Windows); every executable is of its target's kind and plays a UCI session, the ARM64 one
# under qemu-aarch64 and the Windows ones under Wine. Last, the ARM64 Debian package.
#   scripts/release-check.sh [BUILD_DIR]    (default: build; the preset builds are reused)
set -uo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
# shellcheck source=uci-session.sh
source "$root/scripts/uci-session.sh"
failures=0
fail() {
    echo "release-check: FAIL: $*" >&2
    failures=$((failures + 1))
}

version=$(sed -n 's/^project(vorun VERSION \([0-9.]*\).*/\1/p' "$root/CMakeLists.txt")
name=vorun-$version
# Every entry carries the time of the commit (release.sh takes it as SOURCE_DATE_EPOCH).
epoch=${SOURCE_DATE_EPOCH:-$(git -C "$root" log -1 --format=%ct)}
scratch=$(mktemp -d) || exit 2
wine_started=no
# The Wine server this check started is stopped at the end.
cleanup() {
    [ $wine_started = yes ] && wineserver -k 2> /dev/null && wineserver -w 2> /dev/null
    rm -rf "$scratch"
}
trap cleanup EXIT

for run in first second; do
    bash "$root/scripts/release.sh" --build-dir "$build" --out "$scratch/$run" > "$scratch/$run.log" 2>&1 || {
        cat "$scratch/$run.log" >&2
        echo "release-check: the $run run of scripts/release.sh failed" >&2
        exit 1
    }
done
sed 's/^/release-check: /' "$scratch/first.log"
if diff -r "$scratch/first" "$scratch/second" > "$scratch/diff"; then
    echo "release-check: a second run gives the same bytes"
else
    fail "a second run differs: $(cat "$scratch/diff")"
fi
out=$scratch/first
(cd "$out" && sha256sum --check --strict SHA256SUMS > /dev/null) || fail "SHA256SUMS does not verify"
[ "$(wc -l < "$out/SHA256SUMS")" -eq 4 ] || fail "SHA256SUMS does not list four archives"

# check_archive KIND FILE...: the archive's entries, times and owners, then its unpacked files.
check_archive() {
    local kind=$1 archive=$out/$name-$1
    shift
    local expected actual times want_time
    expected=$(printf '%s\n' "$name-$kind/" "${@/#/$name-$kind/}")
    case $kind in windows-*) archive=$archive.zip ;; *) archive=$archive.tar.gz ;; esac
    case $archive in
        *.zip)
            actual=$(unzip -Z1 "$archive")
            want_time=$(date -u -d "@$((epoch - epoch % 2))" +%Y%m%d.%H%M%S)
            times=$(TZ=UTC unzip -Z -T "$archive" | awk '/^[-d]/ { print $7 }' | sort -u) ;;
        *)
            actual=$(tar -tzf "$archive")
            want_time=$(date -u -d "@$epoch" '+%Y-%m-%d %H:%M:%S')
            times=$(TZ=UTC tar --full-time -tvzf "$archive" | awk '{ print $4, $5 }' | sort -u)
            local owners
            owners=$(tar --numeric-owner -tvzf "$archive" | awk '$2 != "0/0"')
            [ -z "$owners" ] || fail "$(basename "$archive"): entries not owned by 0/0: $owners" ;;
    esac
    # In name order, so that the order does not depend on the file system.
    if [ "$actual" != "$expected" ]; then
        fail "$(basename "$archive") holds, in order:"$'\n'"$actual"$'\n'"expected:"$'\n'"$expected"
    fi
    [ "$times" = "$want_time" ] || fail "$(basename "$archive"): entry times $times, not the commit's, $want_time"
    mkdir -p "$scratch/unpacked/$kind"
    case $archive in
        *.zip) unzip -q "$archive" -d "$scratch/unpacked/$kind" ;;
        *) tar -xzf "$archive" -C "$scratch/unpacked/$kind" ;;
    esac || fail "$(basename "$archive") does not unpack"
}

check_archive linux-x86_64 COPYING README.md changelog vorun.6 vorun32 vorun64
check_archive linux-arm64 COPYING README.md changelog vorun.6 vorun64
check_archive windows-x64 COPYING.txt README.txt changelog.txt vorun64.exe
check_archive windows-x86 COPYING.txt README.txt changelog.txt vorun32.exe

# The documents: the tree's own text; for Windows every line ends in CR LF.
for kind in linux-x86_64 linux-arm64; do
    dir=$scratch/unpacked/$kind/$name-$kind
    for file in README.md COPYING packaging/changelog; do
        cmp -s "$root/$file" "$dir/$(basename "$file")" || fail "$kind: $(basename "$file") is not the tree's $file"
    done
    grep -q '^\.TH VORUN 6 .*"Vorun '"$version"'"' "$dir/vorun.6" || fail "$kind: vorun.6 does not carry version $version"
done
for kind in windows-x64 windows-x86; do
    dir=$scratch/unpacked/$kind/$name-$kind
    for file in README.md COPYING packaging/changelog; do
        text=$dir/$(basename "${file%.md}").txt
        LC_ALL=C grep -qv $'\r$' "$text" && fail "$kind: $(basename "$text") has lines without CR LF"
        # The UTF-8 mark leads exactly the texts with letters beyond ASCII.
        mark=$(head -c 3 "$text" | od -An -tx1 | tr -d ' ')
        if LC_ALL=C grep -q '[^[:print:][:space:]]' "$root/$file"; then
            [ "$mark" = efbbbf ] || fail "$kind: $(basename "$text") has letters beyond ASCII but no UTF-8 mark"
        else
            [ "$mark" != efbbbf ] || fail "$kind: $(basename "$text") is ASCII but starts with a UTF-8 mark"
        fi
        sed '1s/^\xef\xbb\xbf//' "$text" | tr -d '\r' | cmp -s "$root/$file" - ||
            fail "$kind: $(basename "$text") is not the tree's $file"
    done
done
grep -q 'GNU GENERAL PUBLIC LICENSE' "$root/COPYING" && grep -q 'Version 3, 29 June 2007' "$root/COPYING" ||
    fail "COPYING is not the GPL version 3"

# Wine in the tree's own prefix, build/wine-prefix (the cross-build check's too), set up once
# (without the .NET and HTML engines it would offer to fetch), and one server kept running for
# the whole check, started before a new prefix is set up so that wineboot leaves it running:
# otherwise every start loads the prefix anew, about 1.5 s each.
export WINEPREFIX=$root/build/wine-prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
mkdir -p "$WINEPREFIX"
# A server that an earlier Wine start left is given a while to end first.
if ! wineserver -p 2> /dev/null && ! { timeout 30 wineserver -w; wineserver -p; }; then
    fail "wineserver -p failed (is a check already running Wine in $WINEPREFIX?)"
else
    wine_started=yes
    if [ ! -f "$WINEPREFIX/system.reg" ]; then
        echo "release-check: setting up the Wine prefix $WINEPREFIX"
        wineboot -i < /dev/null > "$scratch/wineboot.log" 2>&1 ||
            { cat "$scratch/wineboot.log" >&2; fail "wineboot -i failed"; }
    else
        # The first program of a server starts Wine's services, which keep its standard handles
        # open: let that be wineboot, not a session whose output is read to its end.
        wineboot < /dev/null > /dev/null 2>&1 || fail "wineboot failed"
    fi
fi

# Each executable: the kind `file` sees, then a session, through the emulator its target needs.
check_executable() {
    local path=$scratch/unpacked/$1 kind=$2
    shift 2
    local seen
    seen=$(file -b "$path")
    [[ $seen == $kind* ]] || fail "$(basename "$path") in $1: '$seen', not '$kind'"
    uci_session "$@" "$path" | sed 's|^|release-check: |; s|'"$scratch/unpacked/"'||' ||
        fail "the session through $1 failed"
}
check_executable "linux-x86_64/$name-linux-x86_64/vorun64" "ELF 64-bit LSB executable, x86-64"
check_executable "linux-x86_64/$name-linux-x86_64/vorun32" "ELF 32-bit LSB executable, Intel 80386"
check_executable "linux-arm64/$name-linux-arm64/vorun64" "ELF 64-bit LSB executable, ARM aarch64" qemu-aarch64
check_executable "windows-x64/$name-windows-x64/vorun64.exe" "PE32+ executable (console) x86-64" wine
check_executable "windows-x86/$name-windows-x86/vorun32.exe" "PE32 executable (console) Intel 80386" wine

# The ARM64 Debian package, from the linux-arm64 build: arm64, no Depends (vorun64 is static),
# the files of vorun with lintian's override for the static linking, no lintian error, and its
# vorun64 plays under qemu-aarch64. cpack itself, rather than the package target, which would
# build the tools as well.
arm64=$root/build/linux-arm64
deb=$arm64/vorun_${version}_arm64.deb
rm -f "$deb"
if cmake --build "$arm64" --target vorun64 vorun-packaging-files -j"${JOBS:-$(nproc)}" > "$scratch/arm64-package.log" 2>&1 &&
    (cd "$arm64" && cpack -G DEB) >> "$scratch/arm64-package.log" 2>&1 && [ -f "$deb" ]; then
    [ "$(dpkg-deb -f "$deb" Architecture)" = arm64 ] || fail "$(basename "$deb"): not for arm64"
    [ -z "$(dpkg-deb -f "$deb" Depends)" ] || fail "$(basename "$deb"): Depends $(dpkg-deb -f "$deb" Depends)"
    [ "$(dpkg-deb -f "$deb" Suggests)" = "polyglot, xboard | scid | pychess" ] ||
        fail "$(basename "$deb"): Suggests $(dpkg-deb -f "$deb" Suggests)"
    dpkg-deb -f "$deb" Description | grep -qE 'x86|vorun32' &&
        fail "$(basename "$deb"): the description speaks of x86 or vorun32"
    dpkg-deb -x "$deb" "$scratch/arm64-deb"
    listed=$(cd "$scratch/arm64-deb" && find . \( -type f -o -type l \) | sed 's|^\./||' | LC_ALL=C sort)
    wanted="usr/games/vorun64
usr/share/doc/vorun/README.md
usr/share/doc/vorun/changelog.gz
usr/share/doc/vorun/copyright
usr/share/doc/vorun/polyglot.ini
usr/share/doc/vorun/vorun64.eng
usr/share/lintian/overrides/vorun
usr/share/man/man6/vorun.6.gz
usr/share/man/man6/vorun64.6.gz"
    [ "$listed" = "$wanted" ] || fail "$(basename "$deb") holds:"$'\n'"$listed"
    lintian --fail-on error "$deb" 2>&1 | grep -v '^running with root privileges' | sed 's/^/release-check: /'
    [ "${PIPESTATUS[0]}" -eq 0 ] || fail "lintian reports errors in $(basename "$deb")"
    uci_session qemu-aarch64 "$scratch/arm64-deb/usr/games/vorun64" | sed "s|^|release-check: $(basename "$deb"): |" ||
        fail "the session through $(basename "$deb")'s vorun64 failed"
else
    cat "$scratch/arm64-package.log" >&2
    fail "the ARM64 Debian package was not made"
fi

if [ $failures -ne 0 ]; then
    echo "release-check: $failures check(s) failed" >&2
    exit 1
fi
echo "release-check: archives pass"
