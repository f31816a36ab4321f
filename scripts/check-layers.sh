#!/usr/bin/env bash
# Fails when a source folder includes a folder above it. The folders, bottom first: each may
# include its own folder and those listed before it, so no two folders depend on each other.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
layers=(io board movegen eval hash search uci)

rank_of() {
    local i
    for i in "${!layers[@]}"; do
        [ "${layers[$i]}" = "$1" ] && echo "$i" && return
    done
    echo -1
}

status=0
for folder in "$root"/src/*/; do
    folder=$(basename "$folder")
    own=$(rank_of "$folder")
    if [ "$own" -lt 0 ]; then
        echo "check-layers: src/$folder is not in the folder order (${layers[*]})"
        status=1
        continue
    fi
    while IFS=: read -r file line text; do
        target=$(sed -E 's/.*#include "([^/"]+)\/.*/\1/' <<< "$text")
        rank=$(rank_of "$target")
        if [ "$rank" -lt 0 ] || [ "$rank" -gt "$own" ]; then
            echo "check-layers: ${file#"$root"/}:$line includes $target/, which is not below $folder/"
            status=1
        fi
    done < <(grep -Hn '^[[:space:]]*#[[:space:]]*include "[^/"]*/' "$root/src/$folder/"* || true)
done
[ $status -eq 0 ] && echo "check-layers: every include points to its own folder or one below (${layers[*]})"
exit $status
