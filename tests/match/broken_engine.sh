#!/bin/bash
# A UCI engine that misbehaves on purpose, to check that the match test catches each fault.
# Usage: broken_engine.sh illegal|garbage|silent|crash [good moves per game before the fault]
# Until the fault is due it plays Stockfish's depth-1 move.
mode=$1
fault_after=${2:-0}
count=0
side=w

PATH="/usr/games:$PATH"
coproc helper { exec stockfish 2>/dev/null; }

# Passes a search to the helper and prints only its bestmove line.
helper_move() {
    echo "go depth 1" >&"${helper[1]}"
    local reply
    while IFS= read -r reply <&"${helper[0]}"; do
        case $reply in bestmove*) echo "${reply%% ponder*}"; return ;; esac
    done
}

while IFS= read -r line; do
    case $line in
        uci) printf 'id name Broken_%s\nid author test\nuciok\n' "$mode" ;;
        isready) printf 'readyok\n' ;;
        ucinewgame) count=0; echo "$line" >&"${helper[1]}" ;;
        position*)
            echo "$line" >&"${helper[1]}"
            moves=${line#*moves}
            [ "$moves" = "$line" ] && moves=""
            set -- $moves
            side=w
            [ $(($# % 2)) -eq 1 ] && side=b
            ;;
        go*)
            count=$((count + 1))
            if [ "$count" -le "$fault_after" ]; then
                helper_move
                continue
            fi
            case $mode in
                illegal) [ "$side" = w ] && echo "bestmove e1e3" || echo "bestmove e8e6" ;;
                garbage) echo "bestmove zz99" ;;
                silent) ;;
                crash) exit 3 ;;
            esac
            ;;
        quit) exit 0 ;;
    esac
done
