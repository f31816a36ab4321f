// King tests, castling-square tests, check extensions and the check filter: the attacker code
// returned and the order in which attackers are looked for; the bit scans underneath them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "board/attacks.h"
#include "board/bitboard.h"
#include "board/make_move.h"
#include "movegen/generate.h"
#include "support/fixtures.h"

using namespace vorun;
using vorun_test::set_position;

TEST(BitScan, LowestAndHighestAcrossBothHalves) {
    struct Case {
        U64 set;
        unsigned forward, reverse;
    };
    const Case cases[] = {
        {1, 0, 0},
        {U64{1} << 63, 63, 63},
        {U64{1} << 31, 31, 31},
        {U64{1} << 32, 32, 32},
        {(U64{1} << 32) | 1, 0, 32},
        {0x80000001ull, 0, 31},
        {0xffffffff00000000ull, 32, 63},
        {~U64{0}, 0, 63},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(bit_scan_forward(c.set), c.forward) << std::hex << c.set;
        EXPECT_EQ(bit_scan_reverse(c.set), c.reverse) << std::hex << c.set;
    }
}

TEST(KingInCheck, AttackerCodeOfTheFirstAttackerFound) {
    struct Case {
        const char* fen;
        U8 white_code, black_code;
    };
    const Case cases[] = {
        {"4r2k/8/8/8/4P3/8/8/4K3 w - - 0 1", 0, 0},  // the own pawn on e4 hides the rook
        {"7k/8/8/8/7q/8/8/4K3 w - - 0 1", queen, 0}, // north-east through f2 and g3
        {"7k/8/8/8/7q/8/5P2/4K3 w - - 0 1", 0, 0},   // ... unless f2 is filled
        {"7k/8/8/1p6/K7/8/8/8 w - - 0 1", pawn, 0},  // a-file king: b5 at k + 9
        {"7k/8/8/8/K6p/8/8/8 w - - 0 1", 0, 0},      // h4 is k + 7, on the same rank
        {"k7/8/8/6p1/7K/8/8/8 w - - 0 1", pawn, 0},  // h-file king: g5 at k + 7
        {"k7/8/p7/8/7K/8/8/8 w - - 0 1", 0, 0},      // a6 is k + 9 round the edge
        {"4k3/8/8/4K3/3p4/8/8/8 w - - 0 1", 0, 0},   // a black pawn below the king does not attack it
        {"4k3/8/5N2/8/8/8/8/4K3 w - - 0 1", 0, knight},
        {"8/8/8/8/8/8/3k4/4K3 w - - 0 1", king, king},
        {"4k3/3P4/8/8/8/8/8/4K3 w - - 0 1", 0, pawn}, // k - 9
        {"4k3/5P2/8/8/8/8/8/4K3 w - - 0 1", 0, pawn}, // k - 7
        {"4k3/4P3/8/8/8/8/8/4K3 w - - 0 1", 0, 0},    // straight ahead does not attack
        {"4k3/8/8/8/B7/8/8/4K3 w - - 0 1", 0, bishop},
        {"4k3/8/8/8/4Q3/8/8/4K3 w - - 0 1", 0, queen},
        {"4k3/8/8/8/1b6/8/8/4K3 w - - 0 1", bishop, 0},
        {"4k3/8/8/8/8/8/8/r3K3 w - - 0 1", rook, 0},
        {"4k3/8/8/8/8/8/8/4K2q w - - 0 1", queen, 0},
        {"4k3/8/8/8/8/8/8/3bK3 w - - 0 1", 0, 0}, // a bishop does not attack along a rank
        {"4k3/8/8/8/8/8/8/3rK3 b - - 0 1", rook, 0},
        {"4k3/8/8/8/8/8/3n4/4K3 w - - 0 1", 0, 0}, // a knight beside the king is no attacker
        {"4k3/8/8/8/8/8/8/4K1Rr w - - 0 1", 0, 0}, // a rook behind the king's own rook
        // Several attackers: the first in the order of the test decides the code.
        {"4r2k/8/8/8/8/8/8/q3K3 w - - 0 1", rook, 0},  // north before west
        {"4k2Q/8/8/8/8/8/8/K3R3 w - - 0 1", 0, rook},  // south before east
        {"4k3/8/8/8/r3K3/8/8/4q3 w - - 0 1", rook, 0}, // west before south
        {"4k3/8/8/8/7b/8/8/4K2q w - - 0 1", queen, 0},    // east before north-east
        {"4k3/1b6/8/8/4K3/8/8/1q6 w - - 0 1", bishop, 0}, // north-west before south-west
        {"7k/8/8/8/1b5q/8/8/4K3 w - - 0 1", queen, 0},    // north-east before north-west
        {"4k3/8/8/7Q/B7/8/8/K7 w - - 0 1", 0, bishop},    // south-west before south-east
        {"7k/8/8/8/1b6/3n4/8/r3K3 w - - 0 1", rook, 0},   // straight rays before diagonals
        {"7k/8/8/8/1b6/3n4/8/4K3 w - - 0 1", bishop, 0},  // rays before knights
        {"1Q2k3/8/5N2/8/8/8/8/4K3 w - - 0 1", 0, queen},
        {"8/8/8/8/8/3n4/3pk3/4K3 w - - 0 1", knight, king}, // knights before the king
        {"8/8/8/8/8/8/3pk3/4K3 w - - 0 1", king, king},     // the king before pawns
        {"4k3/3PK3/8/8/8/8/8/8 w - - 0 1", king, king},
        {"4k3/3P4/5N2/8/8/8/8/4K3 w - - 0 1", 0, knight},
    };
    for (const Case& c : cases) {
        set_position(c.fen);
        EXPECT_EQ(white_king_in_check(bitboard), c.white_code) << c.fen;
        EXPECT_EQ(black_king_in_check(bitboard), c.black_code) << c.fen;
    }
}

namespace {

void put_white(unsigned square, Piece type) {
    bitboard.white_piece[type] |= square_bit[square];
    bitboard.all_white_piece |= square_bit[square];
    bitboard.all_piece |= square_bit[square];
    bitboard.white_name_from_coord[square] = type;
}

} // namespace

TEST(KingInCheck, BlackKingLowerThanG2IsNeverCheckedByAPawn) {
    // No setup puts a white pawn on the first rank; written in by hand it shows where the
    // pawn test of the black king starts.
    set_position("8/8/8/8/8/8/5k2/K7 w - - 0 1");
    put_white(g1, pawn);
    EXPECT_EQ(black_king_in_check(bitboard), 0);
    set_position("8/8/8/8/8/8/6k1/K7 w - - 0 1");
    put_white(h1, pawn);
    EXPECT_EQ(black_king_in_check(bitboard), pawn);
}

TEST(KingInCheck, SideWithoutKingIsNeverInCheck) {
    // Each side's attackers are set up to cover where its king would otherwise stand.
    set_position("4r3/8/8/8/8/8/8/R7 w - - 0 1");
    EXPECT_EQ(white_king_in_check(bitboard), 0);
    EXPECT_EQ(black_king_in_check(bitboard), 0);

    U8 extended = 77, flag = 1;
    white_check_extension(3, extended, flag, bitboard);
    EXPECT_EQ(flag, 0);
    EXPECT_EQ(extended, 77);
    flag = 1;
    black_check_extension(3, extended, flag);
    EXPECT_EQ(flag, 0);
    EXPECT_EQ(extended, 77);
}

TEST(CheckExtension, FlagAndDepthOnlyWhenAttacked) {
    struct Case {
        const char* fen;
        bool white_attacked, black_attacked;
    };
    const Case cases[] = {
        {"4k3/8/8/8/8/8/8/4K3 w - - 0 1", false, false},
        {"4k3/8/8/8/8/8/8/4K2r w - - 0 1", true, false},
        {"4k2R/8/8/8/8/8/8/4K3 b - - 0 1", false, true},
    };
    for (const Case& c : cases) {
        set_position(c.fen);
        U8 extended = 77, flag = 9;
        white_check_extension(6, extended, flag, bitboard);
        EXPECT_EQ(flag, c.white_attacked ? 1 : 0) << c.fen;
        EXPECT_EQ(extended, c.white_attacked ? 7 : 77) << c.fen;

        extended = 77, flag = 9;
        black_check_extension(6, extended, flag); // reads the live record
        EXPECT_EQ(flag, c.black_attacked ? 1 : 0) << c.fen;
        EXPECT_EQ(extended, c.black_attacked ? 7 : 77) << c.fen;
    }
}

TEST(CastlingSquares, AttackerCodesOnTheBackRanks) {
    struct Case {
        const char* fen;
        U8 square;
        U8 code;
    };
    const Case first_rank[] = {
        {"4k3/8/8/8/8/8/3p4/4K3 w - - 0 1", c1, pawn}, // s + 9
        {"4k3/8/8/8/8/8/3p4/4K3 w - - 0 1", e1, pawn}, // s + 7
        {"4k3/8/8/8/8/8/3p4/4K3 w - - 0 1", d1, 0},
        {"2r1k3/8/8/8/8/8/8/4K3 w - - 0 1", c1, rook},
        {"2r1k3/8/8/8/8/8/2P5/4K3 w - - 0 1", c1, 0},
        {"4k3/8/8/8/8/8/8/r3K3 w - - 0 1", c1, rook},    // west
        {"4k3/8/8/8/8/8/8/1N1K3q w - - 0 1", f1, queen}, // east
        {"4k3/8/8/8/8/b7/8/4K3 w - - 0 1", c1, bishop},  // north-west
        {"4k3/8/7q/8/8/8/8/4K3 w - - 0 1", c1, queen},   // north-east
        {"4k3/8/8/8/8/1n6/8/4K3 w - - 0 1", c1, knight},
        {"4k3/8/8/8/8/1n6/8/4K3 w - - 0 1", d1, 0},
        {"8/8/8/8/8/8/5k2/K7 w - - 0 1", g1, king},
        {"4k3/8/8/8/8/8/6p1/4K3 w - - 0 1", g1, 0},      // g2 pawn covers f1 and h1, not g1
        {"2r1k3/8/8/8/8/8/1p6/4K3 w - - 0 1", c1, rook}, // the ray before the pawn
    };
    for (const Case& c : first_rank) {
        set_position(c.fen);
        EXPECT_EQ(square_attacked_by_black(c.square, bitboard), c.code) << c.fen << " square " << int(c.square);
    }
    const Case eighth_rank[] = {
        {"4k3/4P3/8/8/8/8/8/K7 w - - 0 1", f8, pawn},                                                   // s - 9
        {"4k3/6P1/8/8/8/8/8/K7 w - - 0 1", f8, pawn},                                                   // s - 7
        {"4k3/5P2/8/8/8/8/8/K7 w - - 0 1", f8, 0},      {"4k3/8/8/8/1B6/8/8/K7 w - - 0 1", f8, bishop}, // south-west
        {"4k3/8/8/8/8/8/8/K4R2 w - - 0 1", f8, rook},                                                   // south
        {"4k3/8/4N3/8/8/8/8/K7 w - - 0 1", f8, knight}, {"Q3k3/8/8/8/8/8/8/K7 w - - 0 1", d8, queen},   // west
        {"4k2R/8/8/8/8/8/8/K7 w - - 0 1", g8, rook},                                                    // east
        {"4k3/8/8/8/8/8/8/K4R2 w - - 0 1", g8, 0},
    };
    for (const Case& c : eighth_rank) {
        set_position(c.fen);
        EXPECT_EQ(square_attacked_by_white(c.square, bitboard), c.code) << c.fen << " square " << int(c.square);
    }
}

namespace {

Move_list filter_lists[4];

// Checks every legal move of the side to move and of the two plies below, where the enemy king
// was not attacked before: a move the filter passes over gives no check. Counts the moves that
// gave check, and those the filter let through.
template <Colour C>
void check_filter_below(unsigned plies, const std::string& fen, unsigned& checks, unsigned& passed) {
    constexpr Colour O = opponent<C>;
    if (king_in_check<O>(bitboard)) return;
    Move_list& list = filter_lists[plies & 3];
    generate_all<C>(list, bitboard);
    for (unsigned i = 0; i < list.count; ++i) {
        const Move m = list.move[i];
        make_move<C>(bitboard, static_cast<U8>(i), static_cast<U8>(plies), list.move);
        if (!king_in_check<C>(bitboard)) {
            const bool gives = king_in_check<O>(bitboard) != 0, may = may_give_check<C>(bitboard, m);
            EXPECT_TRUE(may || !gives) << fen << " " << vorun_test::move_text(m);
            checks += gives;
            passed += may;
            if (plies > 1) check_filter_below<O>(plies - 1, fen, checks, passed);
        }
        unmake_move<C>(bitboard, static_cast<U8>(i), static_cast<U8>(plies), list.move);
    }
}

} // namespace

TEST(MayGiveCheck, EveryCheckPassesTheFilter) {
    std::vector<std::string> fens = vorun_test::suite_fens();
    ASSERT_FALSE(fens.empty());
    // Several kings, or none: the filter looks at the lowest king, as the full test does.
    for (const char* fen : {"4k3/8/8/8/8/8/K7/K7 w - - 0 1", "k3r3/k7/8/8/8/8/8/4K2K b - - 0 1",
                            "R5kk/8/8/8/8/8/8/4K3 w - - 0 1", "8/8/3b4/8/1B6/8/8/4K3 w - - 0 1",
                            "3k3k/8/8/3Q4/8/8/2n5/4K2K b - - 0 1"})
        fens.emplace_back(fen);
    unsigned checks = 0, passed = 0;
    for (const std::string& fen : fens) {
        set_position(fen);
        if (bitboard.colour_move == white) check_filter_below<white>(3, fen, checks, passed);
        else check_filter_below<black>(3, fen, checks, passed);
    }
    EXPECT_GT(checks, 1000u);
    EXPECT_LT(passed, 20 * checks) << "the filter should turn most moves away";
}

TEST(MayGiveCheck, DirectAndDiscoveredChecksPassQuietMovesDoNot) {
    struct Case {
        const char* fen;
        const char* move;
        bool may;
    };
    const Case cases[] = {
        {"4k3/8/8/8/8/8/8/3NK3 w - - 0 1", "d1c3", false},
        {"4k3/8/8/8/8/8/8/3NK3 w - - 0 1", "d1f2", false},
        {"4k3/8/8/8/8/4N3/8/4K3 w - - 0 1", "e3d5", false},
        {"4k3/8/8/8/8/4N3/8/4K3 w - - 0 1", "e3f5", false},
        {"4k3/8/8/8/8/2N5/8/4K3 w - - 0 1", "c3d5", false},
        {"4k3/8/8/8/8/8/8/1N2K3 w - - 0 1", "b1c3", false},
        {"4k3/8/8/8/8/8/4B3/4R1K1 w - - 0 1", "e2b5", true}, // discovered on the e-file, and direct
        {"4k3/8/8/8/8/8/4B3/4R1K1 w - - 0 1", "e2d3", true}, // discovered only
        {"4k3/8/8/8/8/8/4B3/5RK1 w - - 0 1", "e2d3", false}, // no rook behind
        {"4k3/8/8/8/8/8/8/R3K3 w - - 0 1", "a1a8", true},    // direct on the eighth rank
        {"4k3/8/8/8/8/8/8/R3K3 w - - 0 1", "a1a7", false},
    };
    for (const Case& c : cases) {
        set_position(c.fen);
        Move_list list;
        generate_all<white>(list, bitboard);
        Move found = 0;
        for (unsigned i = 0; i < list.count; ++i)
            if (vorun_test::move_text(list.move[i]) == c.move) found = list.move[i];
        ASSERT_NE(found, 0u) << c.fen << " " << c.move;
        Move one[1] = {found};
        make_move<white>(bitboard, 0, 0, one);
        EXPECT_EQ(may_give_check<white>(bitboard, found), c.may) << c.fen << " " << c.move;
        unmake_move<white>(bitboard, 0, 0, one);
    }
}
