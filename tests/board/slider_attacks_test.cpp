// The looked-up slider attack sets against a square-by-square walk, for every occupancy of
// every square's lines, with and without pieces elsewhere on the board.
#include <gtest/gtest.h>

#include "board/slider_attacks.h"
#include "board/tables.h"

using namespace vorun;

namespace {

struct Step {
    int df, dr;
};
constexpr Step rook_steps[] = {{0, 1}, {-1, 0}, {0, -1}, {1, 0}};
constexpr Step bishop_steps[] = {{1, 1}, {-1, 1}, {-1, -1}, {1, -1}};

// Walks each direction square by square, up to and including the first occupied square.
U64 walk(int s, U64 occupied, const Step (&steps)[4]) {
    U64 set = 0;
    for (const Step& step : steps)
        for (int f = s % 8 + step.df, r = s / 8 + step.dr; f >= 0 && f < 8 && r >= 0 && r < 8;
             f += step.df, r += step.dr) {
            set |= U64{1} << (f + 8 * r);
            if (occupied & (U64{1} << (f + 8 * r))) break;
        }
    return set;
}

// The squares between s and the edge in each direction: the ones whose occupancy matters.
U64 inner_lines(int s, const Step (&steps)[4]) {
    U64 lines = 0;
    for (const Step& step : steps)
        for (int f = s % 8 + step.df, r = s / 8 + step.dr;
             f + step.df >= 0 && f + step.df < 8 && r + step.dr >= 0 && r + step.dr < 8; f += step.df, r += step.dr)
            lines |= U64{1} << (f + 8 * r);
    return lines;
}

template <class Lookup>
void expect_every_occupancy(const Step (&steps)[4], Lookup lookup, const char* piece) {
    U64 noise = 0x9e3779b97f4a7c15ull;
    for (int s = 0; s < 64; ++s) {
        const U64 lines = inner_lines(s, steps);
        int failures = 0;
        U64 seen = 0;
        do {
            noise = noise * 6364136223846793005ull + 1442695040888963407ull;
            const U64 elsewhere = (noise ^ (noise >> 29)) & ~lines & ~(U64{1} << s);
            const U64 expected = walk(s, seen, steps);
            if (lookup(s, seen) != expected || lookup(s, seen | elsewhere) != expected) ++failures;
            seen = (seen - lines) & lines;
        } while (seen);
        EXPECT_EQ(failures, 0) << piece << " on square " << s;
    }
}

} // namespace

TEST(SliderAttacks, RookEveryOccupancy) {
    expect_every_occupancy(
        rook_steps, [](int s, U64 o) { return rook_attacks(s, o); }, "rook");
}

TEST(SliderAttacks, BishopEveryOccupancy) {
    expect_every_occupancy(
        bishop_steps, [](int s, U64 o) { return bishop_attacks(s, o); }, "bishop");
}

TEST(SliderAttacks, SpotValues) {
    EXPECT_EQ(rook_attacks(a1, 0), ray_north[a1] | ray_east[a1]);
    EXPECT_EQ(rook_attacks(a1, bit(24) | bit(3)), bit(8) | bit(16) | bit(24) | bit(1) | bit(2) | bit(3)); // a4, d1
    EXPECT_EQ(rook_attacks(h8, bit(57) | bit(59)) & ray_west[h8], bit(59) | bit(60) | bit(61) | bit(62)); // d8 nearest
    EXPECT_EQ(bishop_attacks(a1, ~U64{0}), bit(9));
    EXPECT_EQ(bishop_attacks(e1, 0), ray_north_east[e1] | ray_north_west[e1]);
}
