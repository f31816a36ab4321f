#!/bin/bash
# Complete games between vorun and other engines under xboard, headless; fails when vorun loses a
# game by an illegal move, a crash, no reply or time (tests/match/check_games.py reads the games).
#
#   scripts/match.sh --ci   [--build 64|32|both] [--build-dir DIR] [--jobs N] [--out DIR]
#   scripts/match.sh --long [--build 64|32|both] [--build-dir DIR] [--jobs N] [--out DIR]
#
# --ci: two games per build at 10 s + 1 s a move against a weakened Stockfish, both builds at once.
# --long: 108 games per build against Fairy-Max, a weakened Stockfish and Glaurung at 0:10+1,
#   0:05+1 and 0:20+0, twelve xboard instances at a time or as many as the idle cores allow
#   (about 40 minutes at seven at a time on 15 cores).
# The executables come from --build-dir (default: build); games, logs and the summary go to
# match-work/<mode>-<date>/ (or --out).
set -euo pipefail

repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
self="$repo/scripts/match.sh"
export PATH="/usr/games:$PATH"

openings="$repo/tests/match/openings.pgn"
opening_count=$(grep -c '^\[Event ' "$openings")
games_per_instance=2 # one game with each colour from the same opening

die() { echo "match.sh: $*" >&2; exit 2; }

# Sets `second` to the xboard arguments for the second engine; UCI engines get one thread.
set_opponent_args() {
    case $1 in
        fairymax) second=(-scp fairymax -sn fairymax) ;;
        stockfish) second=(-scp stockfish -sUCI -sn stockfish-skill3 -secondOptions "Threads=1,Skill Level=3") ;;
        glaurung) second=(-scp glaurung -sUCI -sn glaurung -secondOptions "Threads=1") ;;
        *) die "unknown opponent $1" ;;
    esac
}

# One xboard instance: plays $games games, then filters the adapter logs and records the status.
# Arguments: dir bits vorun_path opponent base inc games opening draw_moves time_limit
run_instance() {
    local dir=$1 bits=$2 vorun=$3 opponent=$4 base=$5 inc=$6 games=$7 opening=$8 draw_moves=$9
    local limit=${10}
    mkdir -p "$dir/vorun" "$dir/opponent" "$dir/home"
    cat >"$dir/instance.conf" <<EOF
build=vorun$bits
vorun_name=vorun$bits
opponent=$opponent
tc=$base+$inc
games=$games
opening=$opening
EOF
    local second
    set_opponent_args "$opponent"
    local status=0
    # HOME keeps xboard's and polyglot's settings files apart between instances.
    HOME="$dir/home" timeout "$limit" xboard -noGUI \
        -fcp "$vorun" -fd "$dir/vorun" -fUCI -fn "vorun$bits" \
        "${second[@]}" -sd "$dir/opponent" \
        -matchGames "$games" -tc "$base" -inc "$inc" \
        -lgf "$openings" -lgi "$opening" \
        -adjudicateDrawMoves "$draw_moves" -ruleMoves 50 -repeatsToDraw 3 \
        -autoCallFlag true -xponder -saveSettingsOnExit false -xexit -soundProgram true \
        -adapterCommand 'polyglot -noini -log true -lf "%fd/polyglot.log" -ec "%fcp" -ed "%fd"' \
        -saveGameFile "$dir/games.pgn" >"$dir/xboard.log" 2>&1 || status=$?
    echo "$status" >"$dir/status"
    # The per-move search reports make the adapter logs huge; keep the protocol exchange and the
    # iteration reports.
    local log
    for log in "$dir"/vorun/polyglot.log "$dir"/opponent/polyglot.log; do
        [ -f "$log" ] || continue
        grep -v -E 'Engine->Adapter: (info currmove|info  depth|info (depth|multipv|string)|$)' "$log" >"$log.tmp" || true
        mv "$log.tmp" "$log"
    done
    local saved
    saved=$(grep -c '^\[Event ' "$dir/games.pgn" 2>/dev/null || true)
    echo "  $(basename "$dir"): ${saved:-0}/$games games, xboard status $status"
}

# Reads the plan (one instance per line) and runs it under one virtual X server, $2 at a time.
run_pool() {
    local plan=$1 jobs=$2
    xargs -P "$jobs" -L 1 "$self" __instance <"$plan"
}

# The tools and opponents come from scripts/install-deps.sh; this script installs nothing.
check_installed() {
    local missing=() p
    for p in xvfb xauth xboard polyglot python3 "$@"; do dpkg -s "$p" >/dev/null 2>&1 || missing+=("$p"); done
    [ ${#missing[@]} -eq 0 ] || die "missing packages ${missing[*]}: run scripts/install-deps.sh"
}

case ${1:-} in
    __instance) shift; run_instance "$@"; exit ;;
    __pool) shift; run_pool "$@"; exit ;;
esac

mode="" builds=both build_dir="$repo/build" jobs="" out=""
while [ $# -gt 0 ]; do
    case $1 in
        --ci | --long) mode=${1#--} ;;
        --build) builds=${2:?}; shift ;;
        --build-dir) build_dir=$(cd "${2:?}" && pwd); shift ;;
        --jobs) jobs=${2:?}; shift ;;
        --out) out=${2:?}; shift ;;
        -h | --help) sed -n '2,13p' "$self" | sed 's/^# \{0,1\}//'; exit 0 ;;
        *) die "unknown argument $1 (try --help)" ;;
    esac
    shift
done
[ -n "$mode" ] || die "say --ci or --long"
case $builds in
    64 | 32) bits_list=("$builds") ;;
    both) bits_list=(64 32) ;;
    *) die "--build takes 64, 32 or both" ;;
esac
for bits in "${bits_list[@]}"; do
    [ -x "$build_dir/vorun$bits" ] || die "$build_dir/vorun$bits not found: build it first (cmake --build)"
done

if [ "$mode" = ci ]; then check_installed stockfish; else check_installed fairymax stockfish glaurung; fi

cores=$(nproc)
out=${out:-"$repo/match-work/$mode-$(date +%Y%m%d-%H%M%S)"}
mkdir -p "$out"
out=$(cd "$out" && pwd)
plan="$out/plan"
: >"$plan"

instance_number=0
# Adds the instances for $games games of one build against one opponent at one time control.
# Arguments: bits opponent base inc games draw_moves
add_games() {
    local bits=$1 opponent=$2 base=$3 inc=$4 games=$5 draw_moves=$6 n
    # Enough for every game to run its clocks down, plus start-up.
    local seconds=${base#*:}
    local minutes=${base%%:*}
    local clock=$((10#$minutes * 60 + 10#$seconds))
    local moves=$draw_moves
    local limit=$((games_per_instance * 2 * (clock + moves * inc) + 60))
    for ((n = 0; n < games; n += games_per_instance)); do
        instance_number=$((instance_number + 1))
        local opening=$(((instance_number - 1) % opening_count + 1))
        local dir
        dir=$(printf '%s/%03d-vorun%s-%s-%s+%s' "$out" "$instance_number" "$bits" "$opponent" "${base/:/m}" "$inc")
        echo "$dir $bits $build_dir/vorun$bits $opponent $base $inc $games_per_instance $opening $moves $limit" >>"$plan"
    done
}

for bits in "${bits_list[@]}"; do
    if [ "$mode" = ci ]; then
        # A 60-move cap keeps both games inside the CI time.
        add_games "$bits" stockfish 0:10 1 2 60
    else
        for opponent in fairymax stockfish glaurung; do
            add_games "$bits" "$opponent" 0:10 1 10 300
            add_games "$bits" "$opponent" 0:05 1 10 300
            add_games "$bits" "$opponent" 0:20 0 16 300
        done
    fi
done

# One engine thinks at a time in each instance. vorun counts processor time while xboard counts
# the wall clock, so an engine starved of a core loses on time: by default the long run gets only
# the cores that other work leaves free. The CI run keeps its two instances, to stay short.
busy=$(awk '{ printf "%d", $1 + 0.5 }' /proc/loadavg)
if [ -z "$jobs" ]; then
    if [ "$mode" = ci ]; then
        jobs=${#bits_list[@]}
    else
        jobs=12
        free=$((cores - busy))
        [ "$jobs" -gt "$free" ] && jobs=$((free > 1 ? free : 1))
    fi
fi
[ "$jobs" -gt "$cores" ] && jobs=$cores
[ $((busy + jobs)) -gt "$cores" ] && echo "Warning: load $busy plus $jobs games on $cores cores: time losses may come from the machine"
count=$(wc -l <"$plan")
echo "Playing $count xboard instances of $games_per_instance games, $jobs at a time, in $out"
start=$(date +%s)
# The load tells whether a time loss could come from other work starving the engines.
(while :; do echo "$(date +%s) $(cut -d' ' -f1 /proc/loadavg)"; sleep 20; done) >"$out/load.txt" &
sampler=$!
xvfb-run -a -s "-screen 0 640x480x24" "$self" __pool "$plan" "$jobs"
kill "$sampler"
echo "Finished in $(($(date +%s) - start)) s; one-minute load average $(sort -k2 -n "$out/load.txt" |
    awk 'NR == 1 { low = $2 } { high = $2 } END { print low " to " high }') on $cores cores"
python3 "$repo/tests/match/check_games.py" "$out" | tee "$out/summary.txt"
exit "${PIPESTATUS[0]}"
