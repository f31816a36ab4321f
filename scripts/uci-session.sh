# Sourced by the package and release checks: one short UCI session through an engine.
# uci_session COMMAND...: sends uci, isready, position, go depth 3 and quit to the command (the
# engine, or an emulator and the engine), run in a fresh working directory; prints one line of what
# it saw, or the problems and the output on standard error, and then returns 1.
uci_session() {
    local work output status problems=()
    work=$(mktemp -d) || return 2
    # Generous: a Wine start that has to set up its prefix first takes a while on a small machine.
    output=$(cd "$work" && printf 'uci\nisready\nposition startpos\ngo depth 3\nquit\n' |
        timeout 300 "$@" 2> "$work/stderr")
    status=$?
    [ $status -eq 1 ] || problems+=("exit status $status, not 1")
    grep -qx 'id name Vorun_x1_0_Beta' <<< "$output" || problems+=("no 'id name Vorun_x1_0_Beta'")
    grep -qx 'uciok ' <<< "$output" || problems+=("no 'uciok '")
    grep -qx 'readyok ' <<< "$output" || problems+=("no 'readyok '")
    grep -qE '^bestmove [a-h][1-8][a-h][1-8]$' <<< "$output" || problems+=("no bestmove")
    [ -f "$work/_TEST_DEEPENING.txt" ] || problems+=("no _TEST_DEEPENING.txt in the working directory")
    if [ ${#problems[@]} -eq 0 ]; then
        echo "$*: uciok, readyok, $(grep '^bestmove' <<< "$output"), exit 1"
    else
        {
            echo "$*: $(printf '%s; ' "${problems[@]}")output:"
            echo "$output"
            cat "$work/stderr"
        } >&2
    fi
    rm -rf "$work"
    [ ${#problems[@]} -eq 0 ]
}
