// The engine's evaluation, with its derived tables and caches, against the plain one written
// from the rules: on the suite, bench and odd positions (several kings, none), and on every
// position one move after each, so that the kept sums make and unmake update are held too.
#include <gtest/gtest.h>

#include <string>

#include "board/bitboard.h"
#include "board/make_move.h"
#include "eval/evaluate.h"
#include "eval/plain_evaluation.h"
#include "movegen/generate.h"
#include "support/fixtures.h"

using namespace vorun;

namespace {

Move_list moves;

// Compares the two at the position and after each generated move of the side to move; returns
// the number of positions compared.
int compare_here_and_one_move_on(const std::string& fen) {
    vorun_test::set_position(fen);
    EXPECT_EQ(evaluate(), vorun_test::plain_evaluation(bitboard)) << fen;
    const bool white_moves = bitboard.colour_move == white;
    if (white_moves) generate_all<white>(moves, bitboard);
    else generate_all<black>(moves, bitboard);
    for (unsigned i = 0; i < moves.count; ++i) {
        const U8 index = static_cast<U8>(i);
        if (white_moves) make_move<white>(bitboard, index, 0, moves.move);
        else make_move<black>(bitboard, index, 0, moves.move);
        EXPECT_EQ(evaluate(), vorun_test::plain_evaluation(bitboard))
            << fen << " after " << vorun_test::move_text(moves.move[i]);
        if (white_moves) unmake_move<white>(bitboard, index, 0, moves.move);
        else unmake_move<black>(bitboard, index, 0, moves.move);
    }
    return 1 + static_cast<int>(moves.count);
}

TEST(PlainEvaluation, AgreesOnTheSuiteAndBenchPositionsAndOneMoveOn) {
    int compared = 0;
    for (const char* file : {"perft-suite.epd", "bench.fens"}) {
        const auto fens = vorun_test::data_fens(file);
        ASSERT_FALSE(fens.empty()) << file;
        for (const std::string& fen : fens) compared += compare_here_and_one_move_on(fen);
    }
    EXPECT_GT(compared, 3000);
}

TEST(PlainEvaluation, AgreesOnOddPositionsAndOneMoveOn) {
    const auto fens = vorun_test::data_fens("digest-odd.fens");
    ASSERT_FALSE(fens.empty());
    for (const std::string& fen : fens) compare_here_and_one_move_on(fen);
    // Several kings of one side, kings only, no king at all, a king on its last rank.
    for (const char* fen : {"4k3/8/8/8/8/8/5PPP/1K3RK1 w - - 0 1", "k6K/8/8/8/8/8/8/K6k b - - 0 1",
                            "8/pppppppp/8/8/8/8/PPPPPPPP/8 w - - 0 1", "r3k2R/8/8/8/8/8/8/R3K2r w - - 0 1",
                            "4K3/5ppp/8/8/8/8/PPP5/3k4 b - - 0 1"})
        compare_here_and_one_move_on(fen);
}

} // namespace
