#!/usr/bin/env python3
"""Writes the seed corpus of the command-loop fuzz target into fuzz/corpus/.

Each seed is one whole standard input. Seeds named regression-* are inputs that once broke
the engine; this script leaves them alone. Run it again after changing the lists below.
"""
import pathlib
import random

CORPUS = pathlib.Path(__file__).resolve().parent / "corpus"

START = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1"
KIWIPETE = "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1"

seeds = {}


def seed(name, text):
    seeds[name] = text.encode("latin-1") if isinstance(text, str) else text


def session(*lines, prefix="uci"):
    """Lines after an optional uci, each ended by a line feed."""
    body = ([prefix] if prefix else []) + list(lines)
    return "".join(line + "\n" for line in body)


# Plain exchanges of a host.
seed("exchange-startpos", session("isready", "ucinewgame", "position startpos moves e2e4 e7e5 g1f3", "go depth 3", "quit"))
seed("exchange-clocks", session("position startpos", "go wtime 60000 btime 60000 winc 1000 binc 1000", "position startpos moves e2e4", "go wtime 60000 btime 60000"))
seed("exchange-no-uci", session("position startpos", "go depth 2", prefix=None))
seed("exchange-setoption-before-uci", session("setoption name Hash value 16", prefix=None))
seed("exchange-twice-uci", session("go depth 2", "uci", "go depth 2"))
seed("exchange-end-without-newline", b"uci\nposition startpos\ngo depth 2")

# Command words alone, glued to other text, or with blanks around them.
seed("words", session("ucinewgame", "uciabc", "isready", "stop", "ponderhit", "debug on", "", " uci", "positionfoo", "gofast", "quitting"))
seed("words-quit-first", session("quit", "isready", prefix=None))
seed("words-empty-lines", b"\n\n\nuci\n\n\nisready\n\n")
seed("words-carriage-returns", b"uci\r\nisready\r\nposition startpos moves e2e4\r\ngo depth 2\r\nquit\r\n")
seed("words-nul-bytes", b"uci\x00junk\nis\x00ready\nposition startpos moves e2e4\x00 e7e5\ngo depth\x00 3\n\x00\nquit\x00\n")

# setoption and the Hash value parser.
seed("hash-values", session("setoption name Hash value 64", "setoption name Hash value 0", "setoption name Hash value 70000",
                            "setoption name Hash value -1", "setoption name Hash value 65536", "setoption name Hash value 2",
                            "setoption name Hash value", "setoption name Hash valu", "setoption name Threads value 4",
                            "setoption Hash value 3", "setoption name Hash value 99999999999999999999", "go depth 2"))

# go: every keyword, odd numbers, keywords standing last.
go_lines = [
    "go depth 3", "go depth 0", "go depth 255", "go depth 300", "go depth -1", "go depth 2 wtime 1000 btime 1000",
    "go infinite", "go infinite wtime 5000 btime 5000", "go movetime 3000", "go movetime -5", "go movetime 0",
    "go wtime 60000 btime 60000 winc 1000 binc 1000", "go btime 60000", "go wtime -1000 btime -1000",
    "go ponder wtime 60000 btime 60000", "go movestogo 40 wtime 60000 btime 60000", "go wtime 2147483647 btime 2147483648",
    "go wtime 99999999999999999999 btime 1", "go winc 1000 binc 1000 wtime 0 btime 0", "go wtime 1 btime 1",
]
seed("go-keywords", session("position startpos", *go_lines))
for i, last in enumerate(["depth", "movetime", "movestogo", "wtime", "btime", "winc", "binc", "infinite"]):
    seed(f"go-last-{last}", session("position startpos", f"go wtime 1000 btime 1000 {last}", f"go {last}", f"go {last} ", f"go depth 2 {last}"))
for bad in ["go", "go nodes 1000", "go mate 3", "go searchmoves e2e4", "go depth 255"]:
    seed("go-refused-" + bad.replace(" ", "-"), session("position startpos", bad, "isready"))

# FEN texts, well-formed and mangled.
fens = {
    "kings-black": "4k3/8/8/8/8/8/8/4K3 b - - 0 1",
    "en-passant": "rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR w KQkq f6 0 3",
    "en-passant-no-pawn": "4k3/8/8/8/8/8/8/4K3 w - e6 0 1",
    "en-passant-odd": "4k3/8/8/8/8/8/8/4K3 w - z9 0 1",
    "castling-no-rooks": "4k3/8/8/8/8/8/8/4K3 w KQkq - 0 1",
    "castling-letters": "r3k2r/8/8/8/8/8/8/R3K2R w XKQkqZ - 0 1",
    "no-kings": "8/8/8/8/8/8/8/8 w - - 0 1",
    "many-kings": "kkkkkkkk/8/8/8/8/8/8/KKKKKKKK w - - 0 1",
    "king-capturable": "4k3/4R3/8/8/8/8/8/4K3 w - - 0 1",
    "both-in-check": "4k3/4R3/8/8/8/8/4r3/4K3 w - - 0 1",
    "mated": "7k/6Q1/6K1/8/8/8/8/8 b - - 0 1",
    "stalemate": "7k/5Q2/6K1/8/8/8/8/8 b - - 0 1",
    "mate-in-one": "6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - 0 1",
    "queens": "QQQQQQQQ/QQQQQQQQ/8/8/8/8/k7/K7 w - - 0 1",
    "queens-black": "qqqqqqqq/qqqqqqqq/8/8/8/8/K7/k7 b - - 0 1",
    "promotions": "8/PPPP4/8/8/8/8/pppp4/K6k w - - 0 1",
    "promotions-black": "1n1n4/PPPP4/8/8/8/8/pppp4/N1N4K b - - 0 1",
    "pawn-first-rank": "4k3/8/8/8/8/8/8/P3K3 w - - 0 1",
    "rank-too-long": "rnbqkbnrr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
    "digits-too-many": "9/8/8/8/8/8/8/4K2k w - - 0 1",
    "ranks-too-many": "8/8/8/8/8/8/8/8/8/4K2k w - - 0 1",
    "unknown-letters": "rnbqkbnr/ppxppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
    "side-odd": "4k3/8/8/8/8/8/8/4K3 x - - 0 1",
    "ends-after-placement": "4k3/8/8/8/8/8/8/4K3",
    "ends-after-side": "4k3/8/8/8/8/8/8/4K3 w",
    "ends-after-castling": "4k3/8/8/8/8/8/8/4K3 w -",
    "ends-in-en-passant": "4k3/8/8/8/8/8/8/4K3 w - e",
    "slashes": "////////",
    "empty": "",
    "kiwipete": KIWIPETE,
}
for name, fen in fens.items():
    seed("fen-" + name, session(f"position fen {fen}", "go depth 3", f"position fen {fen} moves e2e4", "go depth 1"))
seed("fen-spaces", session("position fen  4k3/8/8/8/8/8/8/4K3   w   -   -  0 1", "go depth 2", "position fen", "position fe", "go depth 1"))

# Move lists: wrong, truncated, promotion-lettered, badly separated.
move_lines = [
    "position startpos moves", "position startpos moves ", "position startpos moves e2e5", "position startpos moves e2e",
    "position startpos moves e2e4q", "position startpos moves e2e4r e7e5", "position startpos moves e2e4  e7e5",
    "position startpos moves i2i4 e0e1 e2e4", "position startpos moves E2E4", "position startpos moves e1g1",
    "position startpos moves e2e4 e7e5 e1e2 e8e7 e2e1 e7e8 e1e2",
]
seed("moves-mangled", session(*[x for line in move_lines for x in (line, "go depth 2")]))
seed("moves-promotion-letters", session(*[x for letter in "qrbnQkx" for x in (f"position fen 8/P6k/8/8/8/8/8/K7 w - - 0 1 moves a7a8{letter}", "go depth 2")]))
seed("moves-capture-promotions", session("position fen 1r5k/P7/8/8/8/8/8/K7 w - - 0 1 moves a7b8n", "go depth 2",
                                         "position fen 1r5k/P7/8/8/8/8/8/K7 w - - 0 1 moves a7b8b a7a8r", "go depth 2"))
seed("moves-castling", session(f"position fen {KIWIPETE} moves e1g1 e8c8", "go depth 2", f"position fen {KIWIPETE} moves e1c1 e8g8", "go depth 2"))
seed("moves-en-passant", session("position startpos moves e2e4 a7a6 e4e5 d7d5 e5d6", "go depth 2",
                                 "position startpos moves e2e4 d7d5 e4d5 c7c5 d5c6", "go depth 2"))
seed("moves-repetition", session("position startpos moves " + " ".join(["g1f3 g8f6 f3g1 f6g8"] * 3), "go depth 3"))
shuffle = " ".join(["g1f3 g8f6 f3g1 f6g8"] * 260)  # past the thousand positions the game history keeps
seed("moves-long-list", session("position startpos moves " + shuffle, "go depth 2"))
seed("moves-long-garbage", session("position startpos moves " + "zzzz " * 1200, "go depth 1"))
seed("moves-king-capture", session("position fen 4k3/4R3/8/8/8/8/8/4K3 w - - 0 1 moves e7e8", "go depth 2"))

# Long lines without a command and with one.
seed("long-unknown", ("x" * 6000) + "\nuci\n")
seed("long-go", session("go depth 2 " + "wtime 1 " * 700))

# Bytes with no shape at all, from a fixed generator so the corpus stays the same.
rng = random.Random(7)
for i in range(6):
    seed(f"random-{i}", bytes(rng.randrange(256) for _ in range(rng.choice([16, 64, 256, 1024]))))
vocabulary = ["uci", "isready", "ucinewgame", "position", "startpos", "fen", "moves", "go", "depth", "infinite",
              "wtime", "btime", "winc", "binc", "movetime", "movestogo", "setoption", "Hash", "value", "stop", "quit",
              "e2e4", "a7a8q", "-1", "0", "3", "65535", "/", "8", "k", "K", "w", "b", "-"]
for i in range(6):
    lines = [" ".join(rng.choice(vocabulary) for _ in range(rng.randrange(1, 8))) for _ in range(12)]
    seed(f"words-random-{i}", "uci\n" + "\n".join(lines) + "\n")

CORPUS.mkdir(exist_ok=True)
for old in CORPUS.iterdir():
    if not old.name.startswith("regression-"):
        old.unlink()
for name, data in seeds.items():
    (CORPUS / name).write_bytes(data)
print(f"{len(seeds)} seeds in {CORPUS}")
