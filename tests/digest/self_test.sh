#!/usr/bin/env bash
# Checks scripts/output-digest.sh against a stand-in engine whose nps figure changes from run to
# run: it must pass a run that matches, and fail, naming the set, on a changed move, a wrong bench
# signature, a changed digest file, an engine that dies, and builds that disagree during --update.
set -uo pipefail

script="$(cd "$(dirname "$0")/../.." && pwd)/scripts/output-digest.sh"
work=$(mktemp -d) || exit 2
trap 'rm -rf "$work"' EXIT

# fake MODE [SEARCH]: answers every go with a random nps and bestmove a2a3; "move" answers
# a2a4 at search SEARCH of the process, "crash" exits with status 3 there.
cat > "$work/fake" <<'FAKE'
#!/usr/bin/env bash
mode=$1 at=${2:-0} searches=0
while IFS= read -r line; do
    case $line in
        go*)
            searches=$((searches + 1))
            [ "$mode" = crash ] && [ $searches -eq "$at" ] && exit 3
            echo "info  nps $RANDOM$RANDOM depth 1 nodes $searches"
            if [ "$mode" = move ] && [ $searches -eq "$at" ]; then echo "bestmove a2a4"; else echo "bestmove a2a3"; fi ;;
    esac
done
FAKE
for engine in "good|good" "suite-move|move 31" "bench-crash|crash 10"; do
    printf '#!/usr/bin/env bash\nexec bash %q %s\n' "$work/fake" "${engine#*|}" > "$work/${engine%%|*}"
    chmod +x "$work/${engine%%|*}"
done

failed=0
# expect NAME STATUS TEXT COMMAND...: COMMAND must exit with STATUS and print TEXT.
expect() {
    local name=$1 want=$2 text=$3
    shift 3
    "$@" > "$work/$name.log" 2>&1
    local got=$?
    if [ $got -eq "$want" ] && grep -q -F -- "$text" "$work/$name.log"; then
        echo "ok: $name"
    else
        echo "FAILED: $name (exit $got, expected $want and \"$text\"):"
        cat "$work/$name.log"
        failed=1
    fi
}

digests="$work/digests.txt"
expect update 0 "wrote $digests" bash "$script" --signature 465 --update --digests "$digests" --binary "$work/good"
cp "$digests" "$work/digests-before.txt"
expect match 0 "output digests match" bash "$script" --signature 465 --digests "$digests" --binary "$work/good"
# The stand-in's bench nodes are 1 to 30 (sum 465); any other expected signature must fail.
expect signature 1 "BENCH SIGNATURE MISMATCH: $work/good: got 465, expected 466" \
    bash "$script" --signature 466 --digests "$digests" --binary "$work/good"
expect changed-move 1 "MISMATCH: set suite, $work/suite-move" \
    bash "$script" --signature 465 --digests "$digests" --binary "$work/suite-move"
if grep -q "MISMATCH: set bench" "$work/changed-move.log"; then
    echo "FAILED: changed-move also blamed the bench set, which the change does not reach"
    failed=1
fi
expect crash 1 "set bench: exit status 3 after 9 of 30 searches" \
    bash "$script" --signature 465 --digests "$digests" --binary "$work/bench-crash"
sed 's/^games [0-9a-f]/games x/' "$work/digests-before.txt" > "$work/tampered.txt"
expect tampered 1 "MISMATCH: set games, $work/good" bash "$script" --signature 465 --digests "$work/tampered.txt" --binary "$work/good"
expect builds-differ 1 "DIFFERS BETWEEN BUILDS: set suite" \
    bash "$script" --signature 465 --update --digests "$digests" --binary "$work/good" "$work/suite-move"
if ! cmp -s "$digests" "$work/digests-before.txt"; then
    echo "FAILED: builds-differ rewrote the digest file"
    failed=1
fi
exit $failed
