#!/usr/bin/env bash
# Builds build/vorun64 when needed and starts it, reading UCI commands on standard input.
# Build messages go to standard error, so standard output carries only the engine's replies.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
{
    bash "$root/scripts/install-deps.sh" --build
    cmake -S "$root" -B "$root/build"
    cmake --build "$root/build" -j"$(nproc)" --target vorun64
} < /dev/null >&2
exec "$root/build/vorun64"
