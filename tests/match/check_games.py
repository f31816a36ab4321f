#!/usr/bin/env python3
"""Reads the games of a match run (scripts/match.sh) and prints a summary: games and score per
build, opponent and time control, every abnormal end with an excerpt, and how close vorun came to
its flag. Exits 1 when vorun lost a game by an illegal move, a crash, no reply or time, or when an
xboard instance did not play all its games."""

import os
import re
import sys
from collections import defaultdict

# Result comments xboard and polyglot write for ends that are part of chess.
NORMAL_ENDS = ("checkmate", "mates", "stalemate", "repetition", "50-move", "fifty",
               "insufficient mating material", "draw after", "draw agreed", "draw by",
               "long game", "resigns")
# Ends that mean a player broke down; tested before the normal ones ("False draw claim").
FAULT_ENDS = (("on time", "time"), ("illegal", "illegal move"), ("invalid", "illegal move"),
              ("false", "false claim"), ("forfeit", "forfeit"), ("exit", "crash"),
              ("crash", "crash"), ("terminated", "crash"), ("error", "crash"),
              ("polyglot", "adapter"), ("abort", "aborted"), ("disconnect", "crash"))
RESULTS = ("1-0", "0-1", "1/2-1/2", "*")
EXCERPT_LINES = 4
LAST_SEARCHES = 3  # shown for a game lost on time
STARVED_SHARE = 0.9
# Reported iteration times have a 10 ms floor and the adapter's stamps a 1 ms grain: only longer
# iterations measure the share.
SHARE_MIN_ITERATION = 0.05


def read_conf(path):
    conf = {}
    with open(path) as f:
        for line in f:
            key, _, value = line.rstrip("\n").partition("=")
            if key:
                conf[key] = value
    return conf


def read_games(path):
    """Yields (headers, movetext) for every game of a PGN file."""
    if not os.path.exists(path):
        return
    with open(path, errors="replace") as f:
        text = f.read()
    for chunk in re.split(r"\n(?=\[Event )", text):
        headers = dict(re.findall(r'^\[(\w+) "(.*)"\]\s*$', chunk, re.M))
        if not headers:
            continue
        movetext = "\n".join(l for l in chunk.splitlines() if not l.startswith("[")).strip()
        yield headers, movetext


def final_result_and_comment(headers, movetext):
    result = headers.get("Result", "*")
    tokens = movetext.split()
    if tokens and tokens[-1] in RESULTS:
        result = tokens[-1]
    comments = re.findall(r"\{([^}]*)\}", movetext)
    last = comments[-1].strip() if comments else ""
    # A final comment is the one right before the result, not a move's score comment.
    if not re.search(r"\{[^}]*\}\s*(1-0|0-1|1/2-1/2|\*)\s*$", movetext):
        last = ""
    return result, " ".join(last.split())


def classify(comment, loser_colour, vorun_colour):
    """Returns (kind, is_fault): kind is None for an ordinary end."""
    low = comment.lower()
    for word, kind in FAULT_ENDS:
        if word in low:
            return kind, True
    if "resigns" in low:
        # Polyglot runs vorun with resignation off: a resignation in its name is not its own.
        resigner = "white" if low.startswith("white") else "black" if low.startswith("black") else None
        return ("resigned", True) if resigner == vorun_colour else (None, False)
    for word in NORMAL_ENDS:
        if word in low:
            return None, False
    return ("unknown end", True) if comment or loser_colour else ("no result", True)


def think_times(log_path):
    """One record per search in an adapter log: clock at go, wall seconds to bestmove (None when
    the game ended first) and the processor seconds vorun's iteration reports add up to."""
    if not os.path.exists(log_path):
        return []
    records = []
    side = None
    search = None
    game = 0  # the host sends a result line at the end of every game
    with open(log_path, errors="replace") as f:
        for line in f:
            parts = line.split(None, 2)
            if len(parts) < 3:
                continue
            stamp, who, what = float(parts[0]), parts[1], parts[2]
            if what.startswith("FEN "):
                fields = what.split()
                side = fields[2] if len(fields) > 2 else None
            elif who == "Adapter->Engine:" and what.startswith("go "):
                words = what.split()
                clocks = dict(zip(words[1::2], words[2::2]))
                key = "wtime" if side == "w" else "btime"
                search = {"game": game, "clock": int(clocks.get(key, 0)) / 1000.0, "start": stamp, "wall": None,
                          "cpu": 0.0, "nodes": 0, "reported": 0.0, "long_cpu": 0.0, "long_wall": 0.0}
            elif search and who == "Engine->Adapter:" and what.startswith("info  nps"):
                # The node figure is the search's running total, nps is this iteration's total
                # over its processor time; together they give the iteration's processor time.
                words = what.split()
                try:
                    nps = int(words[words.index("nps") + 1])
                    total = int(words[words.index("nodes") + 1])
                except (ValueError, IndexError):
                    continue
                cpu = (total - search["nodes"]) / nps if nps > 0 else 0.0
                search["cpu"] += cpu
                if cpu >= SHARE_MIN_ITERATION:
                    search["long_cpu"] += cpu
                    search["long_wall"] += stamp - search["start"] - search["reported"]
                search["nodes"] = total
                search["reported"] = stamp - search["start"]
            elif search and who == "Engine->Adapter:" and what.startswith("bestmove"):
                search["wall"] = stamp - search["start"]
                records.append(search)
                search = None
            elif who == "GUI->Adapter:" and what.startswith("result"):
                game += 1
                if search:
                    search["cut"] = stamp - search["start"]
                    records.append(search)
                    search = None
    return records


def describe_search(s):
    spent = f"bestmove after {s['wall']:.3f}s" if s["wall"] is not None else f"still searching {s['cut']:.3f}s later"
    return (f"go with {s['clock']:.2f}s on the clock, {spent}; iteration reports up to {s['reported']:.3f}s "
            f"add up to {s['cpu']:.3f}s of processor time")


def diagnostics(log_path):
    """Lines in which the engine reported one of its own consistency errors."""
    found = []
    if not os.path.exists(log_path):
        return found
    with open(log_path, errors="replace") as f:
        for number, line in enumerate(f, 1):
            if "Engine->Adapter:" in line and ("ERROR" in line or "moves error" in line):
                found.append(f"{log_path}:{number}: {line.split('Engine->Adapter:', 1)[1].strip()}")
    return found


def excerpt(movetext):
    lines = movetext.splitlines()
    return lines[-EXCERPT_LINES:]


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: check_games.py RUN_DIRECTORY")
    run_dir = sys.argv[1]
    instances = sorted(d for d in os.listdir(run_dir) if os.path.exists(os.path.join(run_dir, d, "instance.conf")))
    if not instances:
        sys.exit(f"no match instances under {run_dir}")

    table = defaultdict(lambda: [0, 0, 0])  # (build, opponent, tc) -> wins, draws, losses
    abnormal = []
    failures = 0
    think = defaultdict(list)
    notes = []

    for name in instances:
        d = os.path.join(run_dir, name)
        conf = read_conf(os.path.join(d, "instance.conf"))
        vorun, build, opponent, tc = conf["vorun_name"], conf["build"], conf["opponent"], conf["tc"]
        pgn = os.path.join(d, "games.pgn")
        searches = think_times(os.path.join(d, "vorun", "polyglot.log"))
        think[(build, tc)].extend(s for s in searches if s["wall"] is not None)
        played = 0
        for headers, movetext in read_games(pgn):
            played += 1
            if headers.get("White") == vorun:
                vorun_colour = "white"
            elif headers.get("Black") == vorun:
                vorun_colour = "black"
            else:
                continue
            result, comment = final_result_and_comment(headers, movetext)
            loser = {"1-0": "black", "0-1": "white"}.get(result)
            row = table[(build, opponent, tc)]
            if result == "1/2-1/2":
                row[1] += 1
            elif loser == vorun_colour:
                row[2] += 1
            elif loser is not None:
                row[0] += 1
            kind, is_fault = classify(comment, loser, vorun_colour)
            if kind is None:
                continue
            by_vorun = loser == vorun_colour or loser is None
            fails = is_fault and by_vorun
            failures += fails
            who = "vorun" if loser == vorun_colour else "opponent" if loser else "nobody"
            lines = excerpt(movetext)
            if kind == "time" and who == "vorun":
                game_searches = [s for s in searches if s["game"] == played - 1]
                lines.extend(describe_search(s) for s in game_searches[-LAST_SEARCHES:])
            abnormal.append((fails, f"{build} vs {opponent} {tc} round {headers.get('Round', '?')} "
                             f"({vorun} {vorun_colour}), {result}: {kind}, lost by {who}: \"{comment}\"",
                             f"{pgn}", lines))
        expected = int(conf["games"])
        status_path = os.path.join(d, "status")
        status = open(status_path).read().strip() if os.path.exists(status_path) else "missing"
        host_log = os.path.join(d, "xboard.log")
        host_lines = []
        if os.path.exists(host_log):
            with open(host_log, errors="replace") as f:
                host_lines = [l.rstrip() for l in f if l.startswith("xboard:") and "final score" not in l]
        if played != expected or status != "0":
            failures += 1
            abnormal.append((True, f"{build} vs {opponent} {tc} in {name}: {played} of {expected} games "
                             f"saved, xboard status {status}", host_log, host_lines[-EXCERPT_LINES:]))
        elif host_lines:
            notes.append(f"{name}: " + " | ".join(host_lines))
        notes.extend(diagnostics(os.path.join(d, "vorun", "polyglot.log")))

    print(f"Match run {run_dir}")
    print(f"{'build':8} {'opponent':18} {'tc':6} {'games':>5} {'won':>4} {'drawn':>5} {'lost':>4} {'score':>7}")
    totals = defaultdict(lambda: [0, 0, 0])
    for (build, opponent, tc), (w, dr, l) in sorted(table.items()):
        print(f"{build:8} {opponent:18} {tc:6} {w + dr + l:5} {w:4} {dr:5} {l:4} {w + dr / 2:7.1f}")
        for k, v in zip((0, 1, 2), (w, dr, l)):
            totals[build][k] += v
    for build, (w, dr, l) in sorted(totals.items()):
        print(f"{build:8} {'all':18} {'':6} {w + dr + l:5} {w:4} {dr:5} {l:4} {w + dr / 2:7.1f}")

    # The engine counts processor time, the host the wall clock: a share well below 1 means the
    # machine starved the engine, and its time losses say more about the machine than the engine.
    print("\nTime use by vorun: wall clock seen by the adapter; processor share over iterations of "
          f"{SHARE_MIN_ITERATION}s or more")
    print(f"{'build':8} {'tc':6} {'moves':>6} {'longest':>8} {'least left':>10} {'at':>8} {'share':>6}")
    starved = False
    for (build, tc), rows in sorted(think.items()):
        longest = max(s["wall"] for s in rows)
        left, clock = min((s["clock"] - s["wall"], s["clock"]) for s in rows)
        wall = sum(s["long_wall"] for s in rows)
        share = sum(s["long_cpu"] for s in rows) / wall if wall else None
        starved |= share is not None and share < STARVED_SHARE
        shown = f"{share:6.2f}" if share is not None else "     -"
        print(f"{build:8} {tc:6} {len(rows):6} {longest:7.2f}s {left:9.2f}s {clock:7.2f}s {shown}")
    if starved:
        print(f"Warning: a processor share below {STARVED_SHARE} means other work held the engine off its core; "
              "time losses then tell more about the machine than the engine.")

    print(f"\nAbnormal ends: {len(abnormal) or 'none'}")
    for fails, what, where, lines in abnormal:
        print(f"  {'FAIL' if fails else 'note'}: {what}\n        {where}")
        for l in lines:
            print(f"        | {l}")
    if notes:
        print("\nOther messages:")
        for n in notes:
            print(f"  {n}")
    print(f"\n{'FAIL' if failures else 'PASS'}: {failures} fault(s) charged to vorun or to the run")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
