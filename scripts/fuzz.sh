#!/usr/bin/env bash
# Builds the command-loop fuzz target (libFuzzer with AddressSanitizer and UndefinedBehavior-
# Sanitizer, 64-bit and 32-bit x86) into fuzz-work/ and runs it from the seed corpus.
#
#   scripts/fuzz.sh [--seconds N] [--build 64|32|both] [--jobs J] [-- extra libFuzzer flags]
#
# Each build runs N seconds (default 60), with J fuzzing processes (default 1). Any crash,
# sanitizer report (leaks included) or input slower than the timeout fails the run; the input that did it is
# left in fuzz-work/<bits>/ as crash-*, timeout-* or oom-*. New inputs found go to
# fuzz-work/<bits>/corpus, not into the seed corpus in the repository.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
seconds=60
builds=both
jobs=1
extra=()
while [ $# -gt 0 ]; do
  case "$1" in
    --seconds) seconds=$2; shift 2 ;;
    --build) builds=$2; shift 2 ;;
    --jobs) jobs=$2; shift 2 ;;
    --) shift; extra=("$@"); break ;;
    *) echo "usage: $0 [--seconds N] [--build 64|32|both] [--jobs J] [-- libFuzzer flags]" >&2; exit 2 ;;
  esac
done
case "$builds" in
  64) bits_list=(64) ;;
  32) bits_list=(32) ;;
  both) bits_list=(64 32) ;;
  *) echo "--build takes 64, 32 or both" >&2; exit 2 ;;
esac

# clang with its sanitizer and fuzzer runtimes (both architectures are in libclang-rt-14-dev),
# and the 32-bit C++ library that clang -m32 links against; scripts/install-deps.sh installs them.
need=()
for package in clang libclang-rt-14-dev g++-12-multilib; do
  dpkg -s "$package" >/dev/null 2>&1 || need+=("$package")
done
if [ ${#need[@]} -gt 0 ]; then
  echo "fuzz.sh: missing packages ${need[*]}: run scripts/install-deps.sh" >&2
  exit 2
fi

work=$root/fuzz-work
mkdir -p "$work"

flags_64=(-m64)
flags_32=(-m32 -msse2 -mfpmath=sse)
# The kernel's asm headers for -m32, which only gcc-multilib links into /usr/include (see
# CMakeLists.txt): the same link here, searched last.
kernel_asm=/usr/include/$(gcc -print-multiarch)/asm
if [ ! -e /usr/include/asm ] && [ -d "$kernel_asm" ]; then
  mkdir -p "$work/include32"
  ln -sfn "$kernel_asm" "$work/include32/asm"
  flags_32+=(-idirafter "$work/include32")
fi
common=(-std=c++20 -O1 -g -fno-omit-frame-pointer -fsanitize=fuzzer,address,undefined
        -fno-sanitize-recover=all -DVORUN_EXIT_HOOK -I"$root/src" -Wall -Wextra)

# The engine's sources, less its entry point, its Windows calls and its reader of the real
# standard input.
engine_sources() {
  find "$root/src" -name '*.cpp' ! -path '*/uci/main.cpp' ! -path '*/io/input.cpp' ! -name '*_windows.cpp' \
    | sort
}

build() {
  local bits=$1 out=$work/$1
  local flags_name=flags_$bits[@]
  local arch=("${!flags_name}")
  local target=$out/vorun-fuzz$bits
  mkdir -p "$out/obj"
  if [ -x "$target" ] && [ -z "$(find "$root/src" "$root/fuzz" "$0" -newer "$target" \
        \( -name '*.cpp' -o -name '*.h' -o -name '*.sh' \) -print -quit)" ]; then
    return
  fi
  echo "building $target"
  local objects=() pids=() source object pid
  for source in $(engine_sources); do
    object=$out/obj/$(echo "${source#"$root"/src/}" | tr / _).o
    if [ ${#pids[@]} -ge 4 ]; then wait "${pids[0]}"; pids=("${pids[@]:1}"); fi
    clang++ "${common[@]}" "${arch[@]}" -c "$source" -o "$object" &
    pids+=($!)
    objects+=("$object")
  done
  for pid in "${pids[@]}"; do wait "$pid"; done
  # The engine's file calls go to the harness, which closes what an exit left open, and its
  # evaluations are counted there (evaluate.cpp itself keeps the real name).
  for object in "${objects[@]}"; do
    local renames=(--redefine-sym fopen=vorun_fuzz_fopen --redefine-sym fclose=vorun_fuzz_fclose
                   --redefine-sym open=vorun_fuzz_open
                   --redefine-sym close=vorun_fuzz_close)
    case "$object" in
      */eval_evaluate.cpp.o) ;;
      *) renames+=(--redefine-sym _ZN5vorun8evaluateEv=vorun_fuzz_evaluate) ;;
    esac
    objcopy "${renames[@]}" "$object"
  done
  clang++ "${common[@]}" "${arch[@]}" -I"$root/fuzz" "$root/fuzz/command_loop_target.cpp" \
    "$root/fuzz/memory_input.cpp" "${objects[@]}" -o "$target"
}

run() {
  local bits=$1 out=$work/$1
  mkdir -p "$out/corpus" "$out/cwd"
  echo "fuzzing vorun-fuzz$bits for $seconds s with $jobs process(es)"
  local parallel=()
  # Fork mode would otherwise pass over timeouts and memory exhaustion.
  if [ "$jobs" -gt 1 ]; then parallel=(-fork="$jobs" -ignore_crashes=0 -ignore_timeouts=0 -ignore_ooms=0); fi
  # The engine opens its log file in the working directory: keep it out of the tree.
  (cd "$out/cwd" && "$out/vorun-fuzz$bits" "${parallel[@]}" -max_total_time="$seconds" -timeout=10 \
      -max_len=16384 -dict="$root/fuzz/vorun.dict" -artifact_prefix="$out/" \
      -print_final_stats=1 "${extra[@]}" "$out/corpus" "$root/fuzz/corpus")
}

for bits in "${bits_list[@]}"; do build "$bits"; done
status=0
for bits in "${bits_list[@]}"; do run "$bits" || status=1; done
exit $status
