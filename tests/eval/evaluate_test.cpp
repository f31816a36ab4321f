// Static evaluation: worked positions for each term, the phase thresholds, and the mirror
// property with its bishop exception over the bench and perft positions.
#include <gtest/gtest.h>

#include <bit>
#include <cctype>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "board/bitboard.h"
#include "eval/evaluate.h"
#include "support/fixtures.h"

using namespace vorun;

namespace {

int evaluate_fen(const std::string& fen) {
    vorun_test::set_position(fen);
    return evaluate();
}

TEST(Evaluate, StartPositionScoresZeroWithMaterial) {
    EXPECT_EQ(evaluate_fen("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1"), 0);
    EXPECT_EQ(bitboard.value_white_material - bitboard.value_black_material + evaluate(), 0);
}

TEST(Evaluate, WorkedPositions) {
    struct Case {
        const char* fen;
        int score;
        const char* why;
    };
    // Black's queen, rook and knight (2200) keep white in the middlegame; white's few pawns
    // leave black in the endgame, where its king on e8 scores 0. The black rook always
    // reaches the empty a-file.
    const Case cases[] = {
        {"rn1qk3/8/8/8/8/8/5PP1/6K1 w - - 0 1", 63, "king +10 (h2 open), f2 and g2 +30 each, rook -7"},
        {"rn1qk3/8/8/8/8/8/5PPP/6K1 w - - 0 1", 103, "full shield: king +30; h2 +20"},
        {"rn1qk3/8/8/8/8/8/5PPP/6KR w - - 0 1", 53, "king in front of its rook: -20; the rook reaches nothing"},
        {"rn1qk3/8/8/8/8/8/6PP/7K w - - 0 1", 73, "king h1: no up-right square, shield 0, +30"},
        {"rn1qk3/8/8/8/8/1P6/K7/8 w - - 0 1", 9,
         "king a2: only a3 and b3 looked at, -15 - 20; b3 passed +50; rook stops on the king, -6"},
        {"4k3/8/8/P7/8/8/8/4K3 w - - 0 1", 80, "a5: 20 on the end table, +10 +10, passed +40"},
        {"4k3/1p6/8/P7/8/8/8/4K3 w - - 0 1", 10, "a5 has b7 ahead: 20 + 10; b7 open and c-file clear: -20"},
        {"4k3/p7/8/P7/8/8/8/4K3 w - - 0 1", 20, "pawns facing on one file get only their square values"},
        {"4k3/2p5/8/8/2P5/2P5/2P5/4K3 w - - 0 1", 15, "c2 c3 c4 blocked by c7: squares 0 + 10 + 15, doubled once -10"},
        {"4k3/2p5/2p5/2p5/8/8/2P5/4K3 w - - 0 1", -15, "the same for black"},
        {"4k3/8/8/8/8/8/P7/R3K3 w - - 0 1", 20, "rook behind its own pawn reaches 0; a2 +20"},
        {"n3k3/8/8/8/8/8/8/R3K3 w - - 0 1", 7, "rook a1 reaches up to the black knight on a8"},
        {"4k3/8/3N4/8/3R4/8/3n4/4K3 w - - 0 1", 4,
         "rook d4: d5, d3, d2 (own d6 removed), rank not counted; knights 13 - 12"},
        {"4k3/8/8/8/3r4/8/8/4K3 w - - 0 1", -7, "black rook on an empty file"},
        {"R3k3/8/8/8/8/8/8/4K3 w - - 0 1", 7, "rook a8, nothing above it: the whole empty file below"},
        {"3Nk3/8/8/3R4/8/8/3n4/4K3 w - - 0 1", 4,
         "rook d5 across both halves: d6, d7 (own d8 removed), d4, d3, d2; knights 11 - 12"},
        {"rn1qk3/8/8/2P1P3/3K4/8/8/8 w - - 0 1", 93,
         "king d4: -20, shield on rank 5 lacks d5, -20; c5 and e5 passed, 70 each; rook a8 -7"},
        {"4k3/8/4p3/8/8/8/3P4/4K3 w - - 0 1", -10,
         "d2 and e6 see each other on the next file: d2 0 + 10 + 10, e6 10 + 10 + 10"},
        {"qq2k3/8/8/8/5P2/8/8/8 w - - 0 1", 62, "no white king: the queen-side table, f4 2, passed +60"},
        {"8/8/8/5p2/8/8/8/QQ2K3 w - - 0 1", -60, "no black king: the centre table, f5 0, passed -60"},
    };
    for (const Case& c : cases) EXPECT_EQ(evaluate_fen(c.fen), c.score) << c.fen << ": " << c.why;
}

TEST(Evaluate, KingMovesOverTheSamePawnsChangeTheScore) {
    // The pawn and king terms are kept per pawn structure, king squares and phase: each king
    // move here keeps the pawns and must still be seen. f1: king 0 less one shield gap, the
    // centre table (0 for these pawns).
    const std::pair<const char*, int> moves[] = {
        {"rn1qk3/8/8/8/8/8/5PPP/6K1 w - - 0 1", 103},  {"rn1qk3/8/8/8/8/8/5PPP/5K2 w - - 0 1", 53},
        {"rn1qk3/8/8/8/8/8/5PPP/6K1 w - - 0 1", 103},  {"5k2/5ppp/8/8/8/8/8/RN1QK3 w - - 0 1", -53},
        {"6k1/5ppp/8/8/8/8/8/RN1QK3 w - - 0 1", -103}, {"5k2/5ppp/8/8/8/8/8/RN1QK3 w - - 0 1", -53},
    };
    for (const auto& [fen, score] : moves) EXPECT_EQ(evaluate_fen(fen), score) << fen;
}

TEST(Evaluate, EachSidesPhaseFollowsTheOpponentsMaterial) {
    // White Kg1 and Pe4 against a bare Kg8. White: middlegame -30 (king) + 16 + 60 (e4) = 46,
    // endgame 0 + 15 + 60 = 75. Black: middlegame -(30 - 60) = +30, endgame 0.
    struct Case {
        U16 white_material, black_material;
        int score;
    };
    const Case cases[] = {{1800, 1800, 75}, {1800, 1801, 46}, {1801, 1800, 105}, {1801, 1801, 76}};
    for (const Case& c : cases) {
        vorun_test::set_position("6k1/8/8/8/4P3/8/8/6K1 w - - 0 1");
        bitboard.value_white_material = c.white_material;
        bitboard.value_black_material = c.black_material;
        EXPECT_EQ(evaluate(), c.score) << "white " << c.white_material << ", black " << c.black_material;
    }
    // The same through real material: queens add nothing but their weight.
    EXPECT_EQ(evaluate_fen("3q2k1/8/8/8/4P3/8/8/6K1 w - - 0 1"), 75);
    EXPECT_EQ(evaluate_fen("3qr1k1/8/8/8/4P3/8/8/6K1 w - - 0 1"), 71) << "queen and rook are 1800: endgame; rook -4";
    EXPECT_EQ(evaluate_fen("3qq1k1/8/8/8/4P3/8/8/6K1 w - - 0 1"), 46);
    EXPECT_EQ(evaluate_fen("3qq1k1/8/8/8/4P3/8/8/3QQ1K1 w - - 0 1"), 76);
}

// The placement with colours exchanged and ranks mirrored.
std::string flipped_placement(const std::string& placement) {
    std::vector<std::string> ranks;
    std::stringstream in(placement);
    for (std::string rank; std::getline(in, rank, '/');) ranks.push_back(rank);
    std::string out;
    for (auto it = ranks.rbegin(); it != ranks.rend(); ++it) {
        if (!out.empty()) out += '/';
        for (char c : *it)
            out += std::isupper(static_cast<unsigned char>(c)) ? static_cast<char>(std::tolower(c))
                                                               : static_cast<char>(std::toupper(c));
    }
    return out;
}

std::string test_data_dir() {
    if (const char* dir = std::getenv("VORUN_TEST_DATA")) return dir;
    const std::string here = __FILE__;
    return here.substr(0, here.rfind("/eval/")) + "/data";
}

std::vector<std::string> data_placements() {
    std::vector<std::string> placements;
    for (const char* name : {"/bench.fens", "/perft-suite.epd"}) {
        std::ifstream file(test_data_dir() + name);
        for (std::string line; std::getline(file, line);)
            if (!line.empty()) placements.push_back(line.substr(0, line.find(' ')));
    }
    return placements;
}

// The two bishop tables differ on h5-h7 (white 10) against h4-h2 (black 0).
int bishop_exception(const Bitboard& b) {
    constexpr U64 white_h5_to_h7 = (U64{1} << 39) | (U64{1} << 47) | (U64{1} << 55);
    constexpr U64 black_h2_to_h4 = (U64{1} << 15) | (U64{1} << 23) | (U64{1} << 31);
    constexpr int table_difference = 10;
    return table_difference * (std::popcount(b.white_piece[bishop] & white_h5_to_h7) +
                               std::popcount(b.black_piece[bishop] & black_h2_to_h4));
}

TEST(Evaluate, MirroredPositionNegatesTheScoreButForTheBishopTables) {
    std::vector<std::string> placements = data_placements();
    ASSERT_GE(placements.size(), 100u) << "test data in " << test_data_dir();
    // Castled kings beside their rooks, short shields, both phases; and the bishop squares.
    const char* const extra[] = {
        "rk6/pp3q2/8/8/8/2B5/5PPP/4QK1R", "1k1r3r/ppp2q2/8/8/2b5/8/PPP1Q1PP/2KR3R",
        "6k1/5ppp/8/8/8/8/PP6/K7",        "4k3/8/7B/8/8/8/8/4K3",
        "4k3/8/8/8/7b/7b/7b/4K3",         "4k3/8/7B/7B/8/7b/8/4K3",
    };
    placements.insert(placements.end(), std::begin(extra), std::end(extra));
    int exceptions_seen = 0;
    for (const std::string& placement : placements) {
        const int score = evaluate_fen(placement + " w - - 0 1");
        const int expected_gap = bishop_exception(bitboard);
        if (expected_gap) ++exceptions_seen;
        const int mirrored = evaluate_fen(flipped_placement(placement) + " w - - 0 1");
        EXPECT_EQ(score + mirrored, expected_gap) << placement;
    }
    EXPECT_GE(exceptions_seen, 3);
}

} // namespace
