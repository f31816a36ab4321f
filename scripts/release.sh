#!/usr/bin/env bash
# Makes the downloadable archives of one version in one folder: a zip for each Windows build, a
# tar.gz for each Linux build, and SHA256SUMS over them. Each archive holds one folder named like
# it, with the stripped executables, the user documentation, the licence and the changelog (for
# Windows as .txt files with CR LF line ends). Two runs from the same commit give the same bytes:
# every entry has the commit's time, owner 0, fixed modes, and the entries are in name order.
#   scripts/release.sh [--build-dir DIR] [--out DIR] [--no-host-build]
#     --build-dir  the x86 Linux build holding vorun64 and vorun32 (default build/)
#     --out        where the archives go (default BUILD_DIR/release)
#     --no-host-build  take vorun64 and vorun32 as they are (the `release` target has built them)
# The Windows and ARM64 executables come from the CMake presets windows-x64, windows-x86 and
# linux-arm64, built in build/PRESET/; a preset already configured there is only brought up to date.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=$root/build
out=
host_build=yes
while [ $# -gt 0 ]; do
    case $1 in
        --build-dir) build=$(cd "$2" && pwd); shift 2 ;;
        --out) out=$2; shift 2 ;;
        --no-host-build) host_build=no; shift ;;
        *) echo "usage: $0 [--build-dir DIR] [--out DIR] [--no-host-build]" >&2; exit 2 ;;
    esac
done
out=${out:-$build/release}
jobs=${JOBS:-$(nproc)}

version=$(sed -n 's/^project(vorun VERSION \([0-9.]*\).*/\1/p' "$root/CMakeLists.txt")
[ -n "$version" ] || { echo "release: no version in the project() line of CMakeLists.txt" >&2; exit 2; }

# The time every entry carries: the commit's, so that a rebuild of the same commit matches.
if [ -z "${SOURCE_DATE_EPOCH:-}" ]; then
    SOURCE_DATE_EPOCH=$(git -C "$root" log -1 --format=%ct 2> /dev/null ||
        date -d "$(sed -n 's/^ -- .*>  //p' "$root/packaging/changelog" | head -1)" +%s)
fi
epoch=$SOURCE_DATE_EPOCH
# Stripping a Windows executable writes a new link time into its header: this one, when exported.
export SOURCE_DATE_EPOCH

log() { echo "release: $*"; }

# build_preset PRESET TARGET: configures build/PRESET once, then builds only its engine there (the
# cross-build checks build their tools in the same folder, on the same core library).
build_preset() {
    local preset=$1 target=$2 dir=$root/build/$1
    if [ ! -f "$dir/CMakeCache.txt" ]; then
        log "configuring preset $preset"
        (cd "$root" && cmake --preset "$preset") > "$stage/logs/configure.log" 2>&1 || {
            cat "$stage/logs/configure.log" >&2
            echo "release: cmake --preset $preset failed" >&2
            return 1
        }
    fi
    cmake --build "$dir" --target "$target" -j"$jobs" > "$stage/logs/build.log" 2>&1 || {
        cat "$stage/logs/build.log" >&2
        echo "release: building $target in $dir failed" >&2
        return 1
    }
}

mkdir -p "$out"
stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
mkdir "$stage/logs"
if [ $host_build = yes ]; then
    if [ ! -f "$build/CMakeCache.txt" ]; then
        cmake -S "$root" -B "$build" -DVORUN_BUILD_32=ON > "$stage/logs/configure.log" 2>&1 ||
            { cat "$stage/logs/configure.log" >&2; exit 1; }
    fi
    cmake --build "$build" --target vorun64 vorun32 -j"$jobs" > "$stage/logs/build.log" 2>&1 ||
        { cat "$stage/logs/build.log" >&2; echo "release: building vorun64 and vorun32 failed" >&2; exit 1; }
fi
build_preset windows-x64 vorun64
build_preset windows-x86 vorun32
build_preset linux-arm64 vorun64

# add_executable FOLDER FILE [STRIP]: a stripped copy, mode 755.
add_executable() {
    local folder=$1 file=$2 strip=${3:-strip}
    [ -f "$file" ] || { echo "release: $file not built" >&2; return 1; }
    "$strip" -o "$stage/$folder/$(basename "$file")" "$file"
    chmod 755 "$stage/$folder/$(basename "$file")"
}

# add_docs FOLDER unix|windows: README, licence, changelog; for Windows .txt files with CR LF.
add_docs() {
    local folder=$1 style=$2 source name
    for source in README.md COPYING packaging/changelog; do
        name=$(basename "$source")
        if [ "$style" = windows ]; then
            # A text with letters beyond ASCII starts with the UTF-8 mark, without which older
            # Notepads read it in the local code page.
            {
                LC_ALL=C grep -q '[^[:print:][:space:]]' "$root/$source" && printf '\357\273\277'
                sed 's/\r*$/\r/' "$root/$source"
            } > "$stage/$folder/${name%.md}.txt"
        else
            cp "$root/$source" "$stage/$folder/$name"
        fi
    done
    if [ "$style" = unix ]; then
        sed "s/@PROJECT_VERSION@/$version/g" "$root/packaging/vorun.6.in" > "$stage/$folder/vorun.6"
    fi
    find "$stage/$folder" -type f ! -perm -u+x -exec chmod 644 {} +
}

# pack FOLDER tar.gz|zip: the archive of one folder, entries in name order with fixed times.
pack() {
    local folder=$1 kind=$2 archive=$out/$1.$2
    local time=$epoch
    # A zip entry's DOS time counts in steps of two seconds, and zip would round an odd one up.
    [ "$kind" = zip ] && time=$((epoch - epoch % 2))
    chmod 755 "$stage/$folder"
    find "$stage/$folder" -exec touch -h -d "@$time" {} +
    rm -f "$archive"
    if [ "$kind" = zip ]; then
        # -X leaves out the owner and extra time fields; zip stores local time, so UTC it is.
        (cd "$stage" && { echo "$folder/"; find "$folder" -type f | LC_ALL=C sort; } |
            TZ=UTC zip -X -9 -q "$archive" -@)
    else
        tar -C "$stage" --sort=name --format=gnu --owner=0 --group=0 --numeric-owner \
            --mtime="@$epoch" -cf - "$folder" | gzip -9n > "$archive"
    fi
    log "$(basename "$archive"): $(stat -c %s "$archive") bytes"
}

name=vorun-$version
for folder in "$name-linux-x86_64" "$name-linux-arm64" "$name-windows-x64" "$name-windows-x86"; do
    mkdir "$stage/$folder"
done
add_executable "$name-linux-x86_64" "$build/vorun64"
add_executable "$name-linux-x86_64" "$build/vorun32"
add_executable "$name-linux-arm64" "$root/build/linux-arm64/vorun64" aarch64-linux-gnu-strip
add_executable "$name-windows-x64" "$root/build/windows-x64/vorun64.exe" x86_64-w64-mingw32-strip
add_executable "$name-windows-x86" "$root/build/windows-x86/vorun32.exe" i686-w64-mingw32-strip
add_docs "$name-linux-x86_64" unix
add_docs "$name-linux-arm64" unix
add_docs "$name-windows-x64" windows
add_docs "$name-windows-x86" windows

pack "$name-linux-x86_64" tar.gz
pack "$name-linux-arm64" tar.gz
pack "$name-windows-x64" zip
pack "$name-windows-x86" zip
(cd "$out" && sha256sum "$name-linux-arm64.tar.gz" "$name-linux-x86_64.tar.gz" \
    "$name-windows-x64.zip" "$name-windows-x86.zip" > SHA256SUMS)
log "archives and SHA256SUMS in $out"
