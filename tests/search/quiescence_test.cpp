// Quiescence search: fail-soft stand pat, target pruning with its adjustment, the king-capture
// refutation, the lines it publishes, the last-ply rule, and the position left as it was found.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "board/bitboard.h"
#include "board/record.h"
#include "eval/evaluate.h"
#include "search/pv.h"
#include "search/quiescence.h"
#include "search/score.h"
#include "support/fixtures.h"

using namespace vorun;
using vorun_test::move_text;
using vorun_test::set_position;

namespace {

constexpr int adjustment = 160;
constexpr int pawn_margin = 160; // a gap up to this hides nothing

int stand_pat() { return bitboard.value_white_material - bitboard.value_black_material + evaluate(); }

int stand_pat_of(const std::string& fen) {
    set_position(fen);
    return stand_pat();
}

int search(int alpha, int beta, U8 ply = 2, U8 pv = 0) {
    return bitboard.colour_move == white ? quiescence_white(alpha, beta, ply, pv) : quiescence_black(alpha, beta, ply, pv);
}

Move path_move(unsigned ply) { return make_move_word(0, quiet_move, ply, ply + 8, knight); }

// A current path of recognisable moves and a best line that no node has published.
void fill_lines() {
    for (unsigned p = 0; p < ply_slots; ++p) pv_store.current_line.moves[p] = path_move(p);
    pv_store.best_line.count = 55;
    pv_store.best_line.score_move = 424242;
}

void expect_published(int score, U8 count, U8 node_ply) {
    const PV_line& best = pv_store.best_line;
    EXPECT_EQ(best.score_move, score);
    EXPECT_EQ(best.count, count);
    for (unsigned i = 0; i < node_ply && i < best.count; ++i) EXPECT_EQ(best.moves[i], path_move(i)) << "move " << i;
}

std::vector<std::string> bench_fens() {
    const char* dir = std::getenv("VORUN_TEST_DATA");
    std::vector<std::string> fens;
    std::ifstream in(std::string(dir ? dir : "tests/data") + "/bench.fens");
    for (std::string line; std::getline(in, line);)
        if (!line.empty()) fens.push_back(line);
    return fens;
}

// White to move with a free black queen on d5; black to move with a free white queen on d4.
const std::string white_wins_queen = "4k3/8/8/3q4/8/8/8/3RK3 w - - 0 1";
const std::string black_wins_queen = "3rk3/8/8/8/3Q4/8/8/4K3 b - - 0 1";

} // namespace

TEST(Quiescence, WithoutCapturesReturnsTheStandPatOrTheAdjustedValue) {
    struct Case {
        const char* fen;
        int alpha, beta; // relative to the stand-pat value V
        int result;      // relative to V
    };
    const Case cases[] = {
        {"4k3/8/8/8/8/8/4P3/4K3 w - - 0 1", -100, 100, 0},
        {"4k3/8/8/8/8/8/4P3/4K3 w - - 0 1", 0, 100, 0},
        {"4k3/8/8/8/8/8/4P3/4K3 w - - 0 1", 160, 1000, 0}, // exactly alpha - 160: no adjustment
        {"4k3/8/8/8/8/8/4P3/4K3 w - - 0 1", 161, 1000, adjustment},
        {"4k3/8/8/8/8/8/4P3/4K3 w - - 0 1", 5000, 6000, adjustment},
        {"4k3/8/8/8/8/8/4P3/4K3 w - - 0 1", -200, -50, 0}, // fail-soft: V, not beta
        {"4k3/8/8/8/8/8/4P3/4K3 w - - 0 1", -200, 0, 0},
        {"4k3/4p3/8/8/8/8/8/4K3 b - - 0 1", -100, 100, 0},
        {"4k3/4p3/8/8/8/8/8/4K3 b - - 0 1", 0, 100, 0},
        {"4k3/4p3/8/8/8/8/8/4K3 b - - 0 1", -100, 0, 0},
        {"4k3/4p3/8/8/8/8/8/4K3 b - - 0 1", -1000, -160, 0},
        {"4k3/4p3/8/8/8/8/8/4K3 b - - 0 1", -1000, -161, -adjustment},
        {"4k3/4p3/8/8/8/8/8/4K3 b - - 0 1", 50, 200, 0},
    };
    for (const Case& c : cases) {
        const int v = stand_pat_of(c.fen);
        EXPECT_EQ(search(v + c.alpha, v + c.beta), v + c.result) << c.fen << " window " << c.alpha << " " << c.beta;
    }
}

TEST(Quiescence, StandPatBeyondTheWindowReturnsAtOnce) {
    struct Case {
        const std::string& fen;
        int alpha, beta; // relative to V
    };
    const Case cases[] = {
        {white_wins_queen, -300, -50},
        {white_wins_queen, -300, 0},
        {black_wins_queen, 50, 300},
        {black_wins_queen, 0, 300},
    };
    for (const Case& c : cases) {
        const int v = stand_pat_of(c.fen);
        // The occupancy backup is written only once the node goes on to generate its captures.
        const U64 untouched = 0x0123456789abcdefull;
        bitboard.save_all_enemy_piece = untouched;
        EXPECT_EQ(search(v + c.alpha, v + c.beta), v) << c.fen << " window " << c.alpha << " " << c.beta;
        EXPECT_EQ(bitboard.save_all_enemy_piece, untouched) << c.fen;
    }
}

TEST(Quiescence, CutOffByACaptureReturnsTheCaptureScoreItself) {
    struct Case {
        const std::string& fen;
        const char* after; // the position after the winning capture
    };
    const Case cases[] = {
        {white_wins_queen, "4k3/8/8/3R4/8/8/8/4K3 b - - 0 1"},
        {black_wins_queen, "4k3/8/8/8/3r4/8/8/4K3 w - - 0 1"},
    };
    for (const Case& c : cases) {
        const int after = stand_pat_of(c.after);
        const int v = stand_pat_of(c.fen);
        // The bound lies 100 short of the capture's value: near enough that the child prunes
        // nothing, and the node must answer with the child's score rather than the bound.
        const bool white_node = bitboard.colour_move == white;
        ASSERT_GT(std::abs(after - v), 200) << c.fen;
        const int result = white_node ? search(v - 50, after - 100) : search(after + 100, v + 50);
        EXPECT_EQ(result, after) << c.fen;
    }
}

// Far from the bound, captures of pawns, then minor pieces, then rooks are not generated; the
// gap is measured from the stand-pat value V to alpha (white) or from beta to V (black).
TEST(Quiescence, TargetPruningHidesOnlyTheCheapTargetsBeyondEachMargin) {
    struct Case {
        const char* fen;
        const char* after; // the position after the only capture, or nullptr when it is pruned
        int gap;
    };
    const Case cases[] = {
        {"k7/7p/8/8/8/8/8/1K5R w - - 0 1", "k7/7R/8/8/8/8/8/1K6 b - - 0 1", 160},
        {"k7/7p/8/8/8/8/8/1K5R w - - 0 1", nullptr, 161},
        {"k6n/8/8/8/8/8/8/1K5R w - - 0 1", "k6R/8/8/8/8/8/8/1K6 b - - 0 1", 300},
        {"k6n/8/8/8/8/8/8/1K5R w - - 0 1", "k6R/8/8/8/8/8/8/1K6 b - - 0 1", 500},
        {"k6n/8/8/8/8/8/8/1K5R w - - 0 1", nullptr, 501},
        {"k6b/8/8/8/8/8/8/1K5R w - - 0 1", "k6R/8/8/8/8/8/8/1K6 b - - 0 1", 500},
        {"k6b/8/8/8/8/8/8/1K5R w - - 0 1", nullptr, 501},
        {"k6r/8/8/8/8/8/8/1K5R w - - 0 1", "k6R/8/8/8/8/8/8/1K6 b - - 0 1", 700},
        {"k6r/8/8/8/8/8/8/1K5R w - - 0 1", nullptr, 701},
        {"k6q/8/8/8/8/8/8/1K5R w - - 0 1", "k6R/8/8/8/8/8/8/1K6 b - - 0 1", 5000},
        // Promotions onto an empty square and en passant captures do not depend on the target set.
        {"k7/4P3/8/8/8/8/8/K7 w - - 0 1", "k3Q3/8/8/8/8/8/8/K7 b - - 0 1", 701},
        {"k7/8/8/3pP3/8/8/8/K7 w - d6 0 1", "k7/8/3P4/8/8/8/8/K7 b - - 0 1", 701},
        {"k7/8/8/8/3pP3/8/8/K7 b - e3 0 1", "k7/8/8/8/8/4p3/8/K7 w - - 0 1", 701},
        // A hidden pawn still blocks the rook's file: the queen behind it is not reached.
        {"q6k/8/8/8/p7/8/8/R6K w - - 0 1", nullptr, 161},
        {"1k5r/8/8/8/8/8/7P/K7 b - - 0 1", "1k6/8/8/8/8/8/7r/K7 w - - 0 1", 160},
        {"1k5r/8/8/8/8/8/7P/K7 b - - 0 1", nullptr, 161},
        {"1k5r/8/8/8/8/8/8/K6N b - - 0 1", "1k6/8/8/8/8/8/8/K6r w - - 0 1", 500},
        {"1k5r/8/8/8/8/8/8/K6N b - - 0 1", nullptr, 501},
        {"1k5r/8/8/8/8/8/8/K6R b - - 0 1", "1k6/8/8/8/8/8/8/K6r w - - 0 1", 700},
        {"1k5r/8/8/8/8/8/8/K6R b - - 0 1", nullptr, 701},
    };
    for (const Case& c : cases) {
        const int v = stand_pat_of(c.fen);
        const bool white_node = bitboard.colour_move == white;
        const int sign = white_node ? 1 : -1;
        const int start = c.gap > pawn_margin ? v + sign * adjustment : v; // best before any capture
        int expected = start;
        if (c.after) {
            const int after = stand_pat_of(c.after);
            // The row shows something only if the capture beats the node's starting value.
            ASSERT_GT(sign * (after - start), 0) << c.fen;
            expected = after;
            set_position(c.fen);
        }
        const int result = white_node ? search(v + c.gap, INFINITE_SCORE) : search(-INFINITE_SCORE, v - c.gap);
        EXPECT_EQ(result, expected) << c.fen << " gap " << c.gap;
    }
}

TEST(Quiescence, CapturingTheKingScoresAsAMateAtThatPly) {
    struct Case {
        const char* fen;
        U8 ply;
        int result;
    };
    const Case cases[] = {
        {"4k3/8/8/8/8/8/8/4RK2 w - - 0 1", 0, MATE_SCORE},
        {"4k3/8/8/8/8/8/8/4RK2 w - - 0 1", 7, MATE_SCORE - 7000},
        {"3rk3/8/8/8/8/8/8/3K4 b - - 0 1", 3, -MATE_SCORE + 3000},
    };
    for (const Case& c : cases) {
        set_position(c.fen);
        fill_lines();
        EXPECT_EQ(search(-INFINITE_SCORE, INFINITE_SCORE, c.ply, 1), c.result) << c.fen << " ply " << +c.ply;
        expect_published(c.result, c.ply, c.ply);
    }
}

// The bishop on e2 is pinned: taking the queen leaves the white king to the rook, and black's
// reply takes it, unless black's stand pat already ends the child node.
TEST(Quiescence, AMoveThatLeavesTheKingEnPriseIsRefutedOnePlyLater) {
    const std::string pinned = "4r2k/8/8/8/8/3q4/4B3/4K3 w - - 0 1";
    const int after = stand_pat_of("4r2k/8/8/8/8/3B4/8/4K3 b - - 0 1");
    const int v = stand_pat_of(pinned);
    ASSERT_GT(after, v + adjustment);

    EXPECT_EQ(search(-INFINITE_SCORE, INFINITE_SCORE), v);

    set_position(pinned);
    EXPECT_EQ(search(after + 10, INFINITE_SCORE), after);
}

TEST(Quiescence, StandPatNodeOnThePrincipalVariationEndsTheLineAtItsPly) {
    const char* quiet = "4k3/8/8/8/8/8/4P3/4K3 w - - 0 1";
    const int v = stand_pat_of(quiet);
    fill_lines();
    EXPECT_EQ(search(v - 50, v + 50, 5, 1), v);
    expect_published(v, 5, 5);

    // A node that raised nothing publishes nothing.
    fill_lines();
    EXPECT_EQ(search(v + 500, v + 600, 5, 1), v + adjustment);
    EXPECT_EQ(pv_store.best_line.count, 55);
    EXPECT_EQ(pv_store.best_line.score_move, 424242);
}

TEST(Quiescence, CaptureOnThePrincipalVariationLeadsTheLineFromThisPly) {
    const int after = stand_pat_of("4k3/8/8/3R4/8/8/8/4K3 b - - 0 1");
    set_position(white_wins_queen);
    fill_lines();
    EXPECT_EQ(search(-INFINITE_SCORE, INFINITE_SCORE, 2, 1), after);
    expect_published(after, 3, 2);
    EXPECT_EQ(move_text(pv_store.best_line.moves[2]), "d1d5");
}

// No storage exists beyond the last ply: a node there stands pat with the full static score,
// neither searching its captures nor applying the pruning adjustment.
TEST(Quiescence, LastPlyNodeReturnsItsStandPatValue) {
    struct Case {
        const std::string& fen;
        int alpha, beta; // relative to V
        U8 pv;
    };
    const Case cases[] = {
        {white_wins_queen, 1000, INFINITE_SCORE, 1},
        {white_wins_queen, -100, 100, 0},
        {white_wins_queen, -300, -50, 1},
        {black_wins_queen, -INFINITE_SCORE, -1000, 1},
    };
    for (const Case& c : cases) {
        const int v = stand_pat_of(c.fen);
        fill_lines();
        const int alpha = c.alpha == -INFINITE_SCORE ? -INFINITE_SCORE : v + c.alpha;
        const int beta = c.beta == INFINITE_SCORE ? INFINITE_SCORE : v + c.beta;
        EXPECT_EQ(search(alpha, beta, max_ply, c.pv), v) << c.fen << " window " << c.alpha << " " << c.beta;
        if (c.pv)
            expect_published(v, max_ply, max_ply);
        else
            EXPECT_EQ(pv_store.best_line.count, 55);
    }

    // One ply earlier the capture is searched and its child stands pat at the last ply.
    const int after = stand_pat_of("4k3/8/8/3R4/8/8/8/4K3 b - - 0 1");
    set_position(white_wins_queen);
    fill_lines();
    EXPECT_EQ(search(-INFINITE_SCORE, INFINITE_SCORE, max_ply - 1, 1), after);
    expect_published(after, max_ply, max_ply - 1);
    EXPECT_EQ(move_text(pv_store.best_line.moves[max_ply - 1]), "d1d5");
}

// Over varied positions and windows: every return path leaves the position as it found it, and
// a result strictly inside the window comes with a published line of that score.
TEST(Quiescence, LeavesThePositionAsFoundAndPublishesEveryScoreInsideTheWindow) {
    std::vector<std::string> fens = bench_fens();
    ASSERT_FALSE(fens.empty());
    for (const char* f : {"4k3/8/8/8/8/8/8/4RK2 w - - 0 1", "3rk3/8/8/8/8/8/8/3K4 b - - 0 1",
                          "4r2k/8/8/8/8/3q4/4B3/4K3 w - - 0 1", "k7/8/8/3pP3/8/8/8/K7 w - d6 0 1",
                          "q6k/8/8/8/p7/8/8/R6K w - - 0 1"})
        fens.push_back(f);
    const int offsets[][2] = {{-INFINITE_SCORE, INFINITE_SCORE}, {-1, 1}, {-30, 40}, {150, 400}, {-400, -150},
                              {600, 900}, {-900, -600}, {2000, INFINITE_SCORE}, {-INFINITE_SCORE, -2000}};
    static Bitboard before;
    for (const std::string& fen : fens) {
        for (const auto& o : offsets) {
            for (const U8 pv : {U8{0}, U8{1}}) {
                const int v = stand_pat_of(fen);
                const int alpha = o[0] == -INFINITE_SCORE ? -INFINITE_SCORE : v + o[0];
                const int beta = o[1] == INFINITE_SCORE ? INFINITE_SCORE : v + o[1];
                copy_bitboard(before, bitboard);
                fill_lines();
                const int result = search(alpha, beta, 3, pv);
                EXPECT_TRUE(same_record(before, bitboard)) << fen << " window " << o[0] << " " << o[1];
                if (pv && alpha < result && result < beta) {
                    EXPECT_EQ(pv_store.best_line.score_move, result) << fen << " window " << o[0] << " " << o[1];
                    EXPECT_GE(pv_store.best_line.count, 3) << fen;
                    for (unsigned i = 0; i < 3; ++i) EXPECT_EQ(pv_store.best_line.moves[i], path_move(i)) << fen;
                }
            }
        }
    }
}
