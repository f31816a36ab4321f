// Spot values of the constant tables (their totals are checked at compile time) and the
// nearest-blocker rule the sliders are cut with.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "board/attacks.h"
#include "movegen/generate.h"
#include "board/tables.h"
#include "support/fixtures.h"

using namespace vorun;

namespace {

U64 squares(std::initializer_list<int> list) {
    U64 set = 0;
    for (int s : list) set |= square_bit[s];
    return set;
}

} // namespace

TEST(Tables, PieceValues) { EXPECT_EQ(piece_value, (std::array<std::int16_t, 7>{0, 100, 400, 400, 600, 1200, 0})); }

TEST(Tables, SpotValues) {
    EXPECT_EQ(ray_north_east[a1], 0x8040201008040200ull); // b2 ... h8
    EXPECT_EQ(ray_north[e1], 0x1010101010101000ull);
    EXPECT_EQ(ray_south[e8], 0x0010101010101010ull);
    EXPECT_EQ(ray_east[a1], 0xfeull);
    EXPECT_EQ(ray_north_west[h1], 0x0102040810204000ull);
    EXPECT_EQ(ray_south_east[a8], 0x0002040810204080ull);
    EXPECT_EQ(ray_south_west[h8], 0x0040201008040201ull);
    EXPECT_EQ(knight_attacks[a1], squares({17, 10})); // b3, c2
    EXPECT_EQ(knight_attacks[h8], squares({46, 53})); // g6, f7
    EXPECT_EQ(knight_attacks[27], squares({10, 12, 17, 21, 33, 37, 42, 44}));
    EXPECT_EQ(king_attacks[a1], squares({8, 1, 9}));
    EXPECT_EQ(king_attacks[36], squares({27, 28, 29, 35, 37, 43, 44, 45}));
    EXPECT_EQ(king_attacks[h8], squares({54, 55, 62}));
    EXPECT_EQ(white_pawn_attacks[8], squares({17}));      // a2: b3
    EXPECT_EQ(white_pawn_attacks[55], squares({62}));     // h7: g8
    EXPECT_EQ(white_pawn_attacks[12], squares({19, 21})); // e2: d3, f3
    for (int s = 0; s < 8; ++s) EXPECT_EQ(white_pawn_attacks[s], 0u) << s;
    EXPECT_EQ(black_pawn_attacks[48], squares({41}));     // a7: b6
    EXPECT_EQ(black_pawn_attacks[52], squares({43, 45})); // e7: d6, f6
    EXPECT_EQ(black_pawn_attacks[8], squares({1}));       // a2: b1
    for (int s = 0; s < 8; ++s) EXPECT_EQ(black_pawn_attacks[s], 0u) << s;
}

TEST(Tables, NearestBlockerCutsTheRay) {
    // Rook a1, pieces on a4 and d1: up to and including the blocker, then the empty part.
    const U64 occupied = squares({a1, 24, d1});
    const unsigned north_blocker = bit_scan_forward(ray_north[a1] & occupied);
    const unsigned east_blocker = bit_scan_forward(ray_east[a1] & occupied);
    EXPECT_EQ(ray_north[a1] ^ ray_north[north_blocker], squares({8, 16, 24}));
    EXPECT_EQ(ray_east[a1] ^ ray_east[east_blocker] ^ square_bit[east_blocker], squares({b1, c1}));

    // Rook h8, pieces on b8 and d8: the reverse scan finds d8, the nearer one.
    vorun_test::set_position("1n1n3R/8/8/8/8/8/8/K1k5 w - - 0 1");
    Move_list list;
    generate_all<white>(list, bitboard);
    std::vector<std::string> rook_moves;
    for (unsigned i = 0; i < list.count; ++i)
        if (piece(list.move[i]) == rook) rook_moves.push_back(vorun_test::move_text(list.move[i]));
    const std::vector<std::string> expected = {"h8d8",                                                  // capture
                                               "h8e8", "h8f8", "h8g8",                                  // west
                                               "h8h1", "h8h2", "h8h3", "h8h4", "h8h5", "h8h6", "h8h7"}; // south
    EXPECT_EQ(rook_moves, expected);
}
