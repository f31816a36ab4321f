#!/usr/bin/env bash
# Runs the engines over fixed command sets, fed the way a GUI feeds them (nothing is sent while a
# search runs), and compares the sha256 of each set's whole output, nps figures masked, with
# tests/data/output-digests.txt. A change to any score, line, move or node figure shows.
#   scripts/output-digest.sh [BUILD_DIR]               build vorun64 and vorun32 if needed, check both
#   scripts/output-digest.sh --binary ENGINE...        check the given engines only
#   scripts/output-digest.sh --update [BUILD_DIR]      rewrite the digest file; the builds must agree
#   scripts/output-digest.sh --record-games ENGINE     play tests/data/digest-games.cmds anew
# VORUN_RUNNER, when set, is the command that runs the engines (wine, qemu-aarch64) for a cross
# build. The bench set also gives the bench signature (the last iteration's node figure of each
# search, summed), checked against tests/data/bench-signature.txt (or --signature N): a build
# without the bench tool (Windows) is checked this way.
# --digests FILE reads (or with --update writes) another digest file. The masked outputs are kept
# in output-digest/ beside each engine, for a diff against an older build.
set -uo pipefail
trap '' PIPE

root=$(cd "$(dirname "$0")/.." && pwd)
data="$root/tests/data"
digests="$data/output-digests.txt"
games="$data/digest-games.cmds"
sets=(bench suite games odd)
set_timeout=300 # seconds for one set, far above its run time, in case a search never ends

expected_signature=$(tr -d ' \n\r' < "$data/bench-signature.txt")
action=check # or update, record
binary=false
args=()
while [ $# -gt 0 ]; do
    case $1 in
        --binary) binary=true ;;
        --update) action=update ;;
        --record-games) action=record binary=true ;;
        --digests) digests=${2:?--digests needs a file}; shift ;;
        --signature) expected_signature=${2:?--signature needs a number}; shift ;;
        -*) echo "output-digest: unknown option $1" >&2; exit 2 ;;
        *) args+=("$1") ;;
    esac
    shift
done

engines=()
if $binary; then
    engines=("${args[@]}")
else
    build=${args[0]:-"$root/build"}
    if [ ! -f "$build/CMakeCache.txt" ]; then
        cmake -S "$root" -B "$build" > /dev/null || exit 2
    fi
    if ! log=$(cmake --build "$build" -j2 --target vorun64 vorun32 2>&1); then
        printf '%s\n' "$log" >&2
        echo "output-digest: build failed in $build" >&2
        exit 2
    fi
    engines=("$build/vorun64" "$build/vorun32")
fi
[ ${#engines[@]} -gt 0 ] || { echo "output-digest: no engine given" >&2; exit 2; }
for i in "${!engines[@]}"; do
    [[ ${engines[i]} == /* ]] || engines[i]=$PWD/${engines[i]} # the engines run in another folder
    [ -x "${engines[i]}" ] || { echo "output-digest: ${engines[i]} is not an executable" >&2; exit 2; }
done

work=$(mktemp -d) || exit 2
trap 'rm -rf "$work"' EXIT

# ---- the engine as a child fed one command at a time
# Its whole output goes to a file; only the bestmove lines come back to this shell, which sends
# the next command once the search before it has ended, as a GUI does. A command sent during a
# search would be read and dropped by the engine's input poll.

# start_engine ENGINE RAW WORKDIR
start_engine() {
    rm -f "$work/to" "$work/from" "$work/status"
    mkfifo "$work/to" "$work/from" || return 2
    (
        cd "$3" && timeout "$set_timeout" ${VORUN_RUNNER:-} "$1"
        echo $? > "$work/status"
    ) < "$work/to" | tee "$2" | grep --line-buffered '^bestmove' > "$work/from" &
    engine_job=$!
    exec {to_engine}> "$work/to" {from_engine}< "$work/from"
}

# send LINE: false when the engine has gone.
send() { { printf '%s\n' "$1" >&"$to_engine"; } 2> /dev/null; }

# await_bestmove: the next bestmove line into $reply; false when the engine ended first.
await_bestmove() { IFS= read -r reply <&"$from_engine"; }

# stop_engine: ends the engine's input and waits for it; its exit status goes to $engine_status.
stop_engine() {
    exec {to_engine}>&-
    cat <&"$from_engine" > /dev/null
    exec {from_engine}<&-
    wait "$engine_job"
    engine_status=$(cat "$work/status" 2> /dev/null || echo none)
}

# ---- the command sets

set_commands() {
    case $1 in
        bench)
            echo uci
            while IFS= read -r fen; do
                [ -n "$fen" ] && printf 'ucinewgame\nposition fen %s\ngo depth 9\n' "$fen"
            done < "$data/bench.fens" ;;
        suite)
            echo uci
            while IFS= read -r line; do
                fen=${line%%;*}
                fen=${fen%"${fen##*[! ]}"}
                [ -n "$fen" ] && printf 'ucinewgame\nposition fen %s\ngo depth 7\n' "$fen"
            done < "$data/perft-suite.epd" ;;
        games) cat "$games" ;;
        odd)
            # Positions a GUI's setup box allows and games never reach: several kings, none.
            echo uci
            while IFS= read -r fen; do
                [ -n "$fen" ] && printf 'ucinewgame\nposition fen %s\ngo depth 7\n' "$fen"
            done < "$data/digest-odd.fens" ;;
    esac
}

# run_set SET ENGINE OUT: feeds the set to the engine and writes its masked output to OUT.
# Prints "DIGEST LINES SEARCHES SECONDS"; fails when the engine did not end normally.
run_set() {
    local name=$1 engine=$2 out=$3 searches=0 started=$EPOCHREALTIME
    set_commands "$name" > "$work/$name.cmds"
    start_engine "$engine" "$work/raw" "$(dirname "$out")" || return 2
    while IFS= read -r command; do
        send "$command" || break
        case $command in
            go*) await_bestmove || break; searches=$((searches + 1)) ;;
        esac
    done < "$work/$name.cmds"
    stop_engine
    sed -E 's/nps -?[0-9]+/nps X/' "$work/raw" > "$out"
    local expected_searches
    expected_searches=$(grep -c '^go' "$work/$name.cmds")
    if [ "$engine_status" != 0 ] || [ "$searches" -ne "$expected_searches" ]; then
        echo "output-digest: $engine on set $name: exit status $engine_status after $searches of" \
            "$expected_searches searches; output in $out" >&2
        return 1
    fi
    local digest seconds
    digest=$(sha256sum < "$out")
    seconds=$(awk -v a="$started" -v b="$EPOCHREALTIME" 'BEGIN { printf "%.1f", b - a }')
    echo "${digest%% *} $(wc -l < "$out") $searches $seconds"
}

# ---- recording the games

# Each game: where it starts, the search depth and a ply cap. A game ends at mate or stalemate
# (bestmove 0000) or at the cap; the file written replays it with the moves fixed.
game_plan=(
    "startpos|6|200"
    "startpos moves d2d4 g8f6 c2c4 e7e6 b1c3 f8b4|5|200"
    "fen r1bqkb1r/pp2pppp/2np1n2/8/3NP3/2N5/PPP2PPP/R1BQKB1R w KQkq - 2 6|6|200"
    "fen 8/5pk1/6p1/p2r4/P1R5/6P1/5PK1/8 w - - 0 1|6|120"
)

record_games() {
    local engine=$1 out=$games.new plan start depth cap moves ply line
    mkdir -p "$work/record"
    start_engine "$engine" "$work/record/raw" "$work/record" || return 2
    echo uci > "$out"
    send uci
    for plan in "${game_plan[@]}"; do
        IFS='|' read -r start depth cap <<< "$plan"
        echo ucinewgame >> "$out"
        send ucinewgame
        moves=""
        for ((ply = 0; ply < cap; ++ply)); do
            if [ -z "$moves" ]; then
                line="position $start"
            elif [[ $start == *" moves "* ]]; then
                line="position $start$moves"
            else
                line="position $start moves$moves"
            fi
            printf '%s\ngo depth %s\n' "$line" "$depth" >> "$out"
            if ! { send "$line" && send "go depth $depth" && await_bestmove; }; then
                stop_engine
                return 1
            fi
            reply=${reply#bestmove }
            [ "$reply" = 0000 ] && break
            moves="$moves $reply"
        done
        echo "game from $start at depth $depth: $ply plies" >&2
    done
    stop_engine
    [ "$engine_status" = 0 ] && mv "$out" "$games"
}

if [ "$action" = record ]; then
    record_games "${engines[0]}" || { echo "output-digest: recording failed" >&2; exit 1; }
    echo "output-digest: wrote $games; run --update next"
    exit 0
fi

# ---- checking or updating

declare -A expected
if [ "$action" = check ]; then
    [ -f "$digests" ] || { echo "output-digest: no digest file $digests" >&2; exit 2; }
    while read -r name digest _; do
        case $name in '#'* | '') continue ;; esac
        expected[$name]=$digest
    done < "$digests"
fi

declare -A got first_output
status=0
for engine in "${engines[@]}"; do
    kept="$(dirname "$engine")/output-digest"
    mkdir -p "$kept" || exit 2
    for name in "${sets[@]}"; do
        out="$kept/$name-$(basename "$engine").txt"
        if ! result=$(run_set "$name" "$engine" "$out"); then
            status=1
            continue
        fi
        read -r digest lines searches seconds <<< "$result"
        echo "$engine: $name $digest ($lines lines, $searches searches, $seconds s)"
        if [ "$name" = bench ]; then
            signature=$(awk '/^info  nps / { for (i = 1; i < NF; ++i) if ($i == "nodes") last = $(i + 1) }
                             /^bestmove / { sum += last; last = 0 } END { print sum + 0 }' "$out")
            echo "$engine: bench signature $signature"
            if [ "$signature" != "$expected_signature" ]; then
                echo "BENCH SIGNATURE MISMATCH: $engine: got $signature, expected $expected_signature" >&2
                status=1
            fi
        fi
        if [ "$action" = update ]; then
            if [ -z "${got[$name]:-}" ]; then
                got[$name]=$digest
                first_output[$name]=$out
            elif [ "${got[$name]}" != "$digest" ]; then
                echo "OUTPUT DIFFERS BETWEEN BUILDS: set $name, $engine; first differences:" >&2
                diff "${first_output[$name]}" "$out" | head -n 8 >&2
                status=1
            fi
        elif [ "${expected[$name]:-none}" != "$digest" ]; then
            echo "OUTPUT DIGEST MISMATCH: set $name, $engine: got $digest," \
                "expected ${expected[$name]:-none}; output in $out" >&2
            status=1
        fi
    done
done

if [ "$action" = update ]; then
    [ $status -eq 0 ] || { echo "output-digest: $digests left unchanged" >&2; exit 1; }
    {
        echo "# sha256 of each command set's output with the nps figures masked, the same for"
        echo "# vorun64 and vorun32; written by scripts/output-digest.sh --update."
        for name in "${sets[@]}"; do echo "$name ${got[$name]}"; done
    } > "$digests"
    echo "output-digest: wrote $digests"
    exit 0
fi
[ $status -eq 0 ] && echo "output digests match for ${#engines[@]} engine(s): ${sets[*]}"
exit $status
