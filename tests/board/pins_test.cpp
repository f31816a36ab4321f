// Pinned pieces and check evasions: named cases, and the properties the search relies on:
// a move that is not the king's, not en passant and not a pinned piece's never leaves the own
// king attacked outside check, nor in check when it lands on the evasion squares, and always
// does in check off them; on the perft suite positions and those one move later.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "board/attacks.h"
#include "board/make_move.h"
#include "board/pins.h"
#include "movegen/generate.h"
#include "support/fixtures.h"

using namespace vorun;
using vorun_test::set_position;
using vorun_test::suite_fens;

namespace {

U64 squares(std::initializer_list<unsigned> list) {
    U64 set = 0;
    for (unsigned s : list) set |= square_bit[s];
    return set;
}

// Counts the moves whose legality the pin set decides, and fails on any it decides wrongly.
template <Colour C>
unsigned check_moves_of_side() {
    static Move_list list;
    const bool in_check = king_in_check<C>(bitboard) != 0;
    const U64 pinned = pinned_pieces<C>(bitboard);
    generate_all<C>(list, bitboard);
    unsigned decided = 0;
    for (unsigned i = 0; i < list.count; ++i) {
        const Move m = list.move[i];
        if (in_check || piece(m) == king || move_type(m) == en_passant_move || (pinned & square_bit[from(m)])) continue;
        make_move<C>(bitboard, static_cast<U8>(i), 0, list.move);
        EXPECT_EQ(king_in_check<C>(bitboard), 0) << vorun_test::move_text(m);
        unmake_move<C>(bitboard, static_cast<U8>(i), 0, list.move);
        ++decided;
    }
    return decided;
}

// In check: counts the moves the evasion squares reject, and fails on any that is legal, or on
// a move onto them that is illegal though neither the king's, en passant nor a pinned piece's.
template <Colour C>
unsigned check_evasions_of_side() {
    static Move_list list;
    if (!king_in_check<C>(bitboard)) return 0;
    const U64 evasions = check_evasion_squares<C>(bitboard);
    const U64 pinned = pinned_pieces<C>(bitboard);
    generate_all<C>(list, bitboard);
    unsigned rejected = 0;
    for (unsigned i = 0; i < list.count; ++i) {
        const Move m = list.move[i];
        if (piece(m) == king || move_type(m) == en_passant_move) continue;
        const bool onto = (evasions & square_bit[to(m)]) != 0;
        if (onto && (pinned & square_bit[from(m)])) continue;
        make_move<C>(bitboard, static_cast<U8>(i), 0, list.move);
        EXPECT_EQ(king_in_check<C>(bitboard) == 0, onto) << vorun_test::move_text(m);
        unmake_move<C>(bitboard, static_cast<U8>(i), 0, list.move);
        rejected += !onto;
    }
    return rejected;
}

} // namespace

TEST(CheckEvasions, NamedPositions) {
    struct Case {
        const char* fen;
        U64 white_squares;
    };
    const Case cases[] = {
        {"4k3/8/8/8/8/8/8/4K3 w - - 0 1", ~U64{0}},               // not in check
        {"4k3/8/8/8/8/8/8/8 w - - 0 1", ~U64{0}},                  // no king
        {"4r1k1/8/8/8/8/8/8/4K3 w - - 0 1", squares({12, 20, 28, 36, 44, 52, 60})},
        {"6k1/8/8/8/8/5n2/8/4K3 w - - 0 1", squares({21})},        // a knight cannot be blocked
        {"6k1/8/8/8/8/8/3p4/4K3 w - - 0 1", squares({11})},
        {"4r1k1/8/8/8/8/5n2/8/4K3 w - - 0 1", 0},                  // two attackers
        {"6k1/8/8/8/8/8/8/K6q w - - 0 1", squares({1, 2, 3, 4, 5, 6, 7})},
        // Of two kings, the lowest is the one the check test looks at.
        {"6k1/8/8/8/8/8/8/K3K2r w - - 0 1", ~U64{0}},
        {"6k1/8/8/8/8/8/4K3/K6r w - - 0 1", squares({1, 2, 3, 4, 5, 6, 7})},
    };
    for (const Case& c : cases) {
        set_position(c.fen);
        EXPECT_EQ(check_evasion_squares<white>(bitboard), c.white_squares) << c.fen;
    }
}

TEST(Pins, NamedPositions) {
    struct Case {
        const char* fen;
        U64 white_pinned, black_pinned;
    };
    const Case cases[] = {
        // A bishop alone on the file of its king and an enemy rook, a knight on a diagonal.
        {"4r1k1/8/8/8/8/2b5/4B3/4K3 w - - 0 1", squares({12}), 0},
        {"4k3/8/8/1b6/8/3N4/8/5K2 w - - 0 1", squares({19}), 0},
        // Two pieces between: neither is pinned; an enemy piece between pins nothing.
        {"4r1k1/8/8/8/4N3/8/4B3/4K3 w - - 0 1", 0, 0},
        {"4r1k1/8/8/8/4n3/8/8/4K3 w - - 0 1", 0, 0},
        // A rook does not pin along a diagonal; black pieces pinned by white ones.
        {"6k1/8/8/8/8/8/6B1/r6K w - - 0 1", 0, 0},
        {"3qk3/8/8/4n3/8/8/8/R3K2Q b - - 0 1", 0, 0},
        {"4k3/3p4/8/1B6/8/8/8/4R1K1 b - - 0 1", 0, squares({51})},
        {"4k3/4n3/8/8/8/8/8/4Q1K1 b - - 0 1", 0, squares({52})},
    };
    for (const Case& c : cases) {
        set_position(c.fen);
        EXPECT_EQ(pinned_pieces<white>(bitboard), c.white_pinned) << c.fen;
        EXPECT_EQ(pinned_pieces<black>(bitboard), c.black_pinned) << c.fen;
    }
}

// Sums count(colour) over the suite positions and the positions one legal move later, with the
// side to move as the colour.
template <class Count>
unsigned over_suite_and_children(Count&& count) {
    const std::vector<std::string> fens = suite_fens();
    EXPECT_EQ(fens.size(), 100u) << "perft-suite.epd not found under VORUN_TEST_DATA";
    unsigned total = 0;
    static Move_list moves;
    for (const std::string& fen : fens) {
        SCOPED_TRACE(fen);
        set_position(fen);
        auto side_and_children = [&](auto colour) {
            constexpr Colour C = decltype(colour)::value;
            total += count(colour);
            generate_all<C>(moves, bitboard);
            for (unsigned i = 0; i < moves.count; ++i) {
                make_move<C>(bitboard, static_cast<U8>(i), 0, moves.move);
                if (!king_in_check<C>(bitboard)) total += count(std::integral_constant<Colour, opponent<C>>{});
                unmake_move<C>(bitboard, static_cast<U8>(i), 0, moves.move);
            }
        };
        if (bitboard.colour_move == white) side_and_children(std::integral_constant<Colour, white>{});
        else side_and_children(std::integral_constant<Colour, black>{});
    }
    return total;
}

TEST(Pins, UnpinnedMovesOutsideCheckAreLegal) {
    const unsigned decided =
        over_suite_and_children([](auto colour) { return check_moves_of_side<decltype(colour)::value>(); });
    EXPECT_GT(decided, 50000u);
}

TEST(CheckEvasions, MovesOffTheEvasionSquaresInCheckAreIllegal) {
    const unsigned rejected =
        over_suite_and_children([](auto colour) { return check_evasions_of_side<decltype(colour)::value>(); });
    EXPECT_GT(rejected, 2000u);
}

TEST(CheckEvasions, APinnedPieceStaysIllegalOnTheEvasionSquares) {
    // The d2 bishop, pinned along a5-e1, could step between the e8 rook and the king on e3.
    set_position("4r1k1/8/8/b7/8/8/3B4/4K3 w - - 0 1");
    ASSERT_EQ(pinned_pieces<white>(bitboard), squares({11}));
    ASSERT_TRUE(check_evasion_squares<white>(bitboard) & square_bit[20]);
    EXPECT_GT(check_evasions_of_side<white>(), 0u);
}
