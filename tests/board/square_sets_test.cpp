// Ray walks that read one word of each set must answer exactly as the walks over whole sets:
// every ray, every square, occupancies dense and sparse, both halves of the board. Likewise the
// walks that name the word a leaper's moves land in.
#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <random>
#include <vector>

#include "board/square_sets.h"

using namespace vorun;

namespace {

struct Walk_result {
    bool meets;
    unsigned nearest;
    bool holds_nearest;
    std::vector<unsigned> free_squares;
    std::vector<unsigned> nearest_targets; // what on_nearest_if_in visits
    bool operator==(const Walk_result&) const = default;
};

template <class R, Half H>
Walk_result walk(unsigned s, U64 occupied, U64 targets) {
    using W = Ray_from<R, H>;
    Walk_result r{W::meets(s, occupied), 0, false, {}, {}};
    if (r.meets) {
        r.nearest = W::nearest(s, occupied);
        r.holds_nearest = W::holds(targets, r.nearest);
    }
    W::for_each_free_square(s, occupied, [&](unsigned t) { r.free_squares.push_back(t); });
    W::on_nearest_if_in(s, occupied, targets, [&](unsigned t) { r.nearest_targets.push_back(t); });
    return r;
}

template <class R>
void expect_word_walks_match(const char* name) {
    std::mt19937_64 random(12345);
    for (int round = 0; round < 200; ++round) {
        // Sparse rounds leave many rays clear; dense ones block most of them at once.
        const U64 occupied = round % 2 ? random() & random() & random() : random() | random();
        const U64 targets = occupied & random();
        for (unsigned s = 0; s < 64; ++s) {
            const Walk_result whole = walk<R, Half::any>(s, occupied, targets);
            const Walk_result by_word = s < 32 ? walk<R, Half::low>(s, occupied, targets)
                                               : walk<R, Half::high>(s, occupied, targets);
            ASSERT_EQ(whole, by_word) << name << " from square " << s << " occupied " << std::hex << occupied;
        }
    }
}

} // namespace

TEST(RayWalk, OneWordWalksAnswerAsWholeSetWalks) {
    expect_word_walks_match<North>("north");
    expect_word_walks_match<West>("west");
    expect_word_walks_match<South>("south");
    expect_word_walks_match<East>("east");
    expect_word_walks_match<North_east>("north-east");
    expect_word_walks_match<North_west>("north-west");
    expect_word_walks_match<South_west>("south-west");
    expect_word_walks_match<South_east>("south-east");
}

TEST(RayWalk, FreeSquaresStopBeforeTheNearestPiece) {
    // Rook on d1 looking north with pieces on d4 and d7: d2 and d3 only; clear ray: to d8.
    const unsigned d1 = 3, d2 = 11, d3 = 19, d4 = 27, d7 = 51;
    std::vector<unsigned> seen;
    Ray_from<North, Half::low>::for_each_free_square(d1, square_bit[d4] | square_bit[d7],
                                                     [&](unsigned t) { seen.push_back(t); });
    EXPECT_EQ(seen, (std::vector<unsigned>{d2, d3}));
    EXPECT_EQ((Ray_from<North, Half::low>::nearest(d1, square_bit[d4] | square_bit[d7])), d4);
    seen.clear();
    Ray_from<North, Half::low>::for_each_free_square(d1, 0, [&](unsigned t) { seen.push_back(t); });
    EXPECT_EQ(seen.size(), 7u);
}

namespace {

constexpr U64 low_word = 0xffffffffull;

// Each square of the set once, lowest first, and no square reached from it outside the word
// its reach names: the walk the generators use to read one word of the target set.
template <int Lo, int Hi, std::size_t N>
void expect_reach_walk_covers(const std::array<U64, N>& reached, const char* name) {
    std::mt19937_64 random(777);
    const U64 board = N == 64 ? ~U64{0} : (U64{1} << N) - 1;
    for (int round = 0; round < 200; ++round) {
        const U64 set = (round % 2 ? random() & random() : random()) & board;
        std::vector<unsigned> seen, expected;
        for (unsigned s = 0; s < 64; ++s)
            if (set & square_bit[s]) expected.push_back(s);
        auto check = [&](unsigned s, auto reach) {
            constexpr Half h = decltype(reach)::value;
            if (h == Half::low) {
                EXPECT_EQ(reached[s] & ~low_word, 0u) << name << " from " << s;
            } else if (h == Half::high) {
                EXPECT_EQ(reached[s] & low_word, 0u) << name << " from " << s;
            }
        };
        for_each_square_by_reach<Lo, Hi>(set, [&](unsigned s, auto reach) {
            seen.push_back(s);
            check(s, reach);
        });
        ASSERT_EQ(seen, expected) << name << " set " << std::hex << set;
        for (unsigned s : expected) with_reach<Lo, Hi>(s, check);
    }
}

} // namespace

TEST(ReachWalk, VisitsInOrderAndNamesTheWordOfEveryReachedSquare) {
    expect_reach_walk_covers<1, 1>(white_pawn_attacks, "white pawn");
    expect_reach_walk_covers<-1, -1>(black_pawn_attacks, "black pawn");
    expect_reach_walk_covers<-2, 2>(knight_attacks, "knight");
    expect_reach_walk_covers<-1, 1>(king_attacks, "king");
}

TEST(ReachWalk, WordTestsAnswerAsWholeSetTests) {
    // e2 (low word) and e7 (high word) against a set holding e3 and e6.
    const unsigned e2 = 12, e3 = 20, e6 = 44, e7 = 52;
    const U64 set = square_bit[e3] | square_bit[e6];
    EXPECT_TRUE(holds_in<Half::low>(set, e3));
    EXPECT_FALSE(holds_in<Half::low>(set, e2));
    EXPECT_TRUE(holds_in<Half::high>(set, e6));
    EXPECT_FALSE(holds_in<Half::high>(set, e7));
    EXPECT_TRUE(holds_in<Half::any>(set, e6));
    EXPECT_EQ(meet_in<Half::low>(set, ~U64{0}), square_bit[e3]);
    EXPECT_EQ(meet_in<Half::high>(set, ~U64{0}), square_bit[e6]);
    EXPECT_EQ(meet_in<Half::any>(set, ~U64{0}), set);
}

TEST(BitScan, ScansAndCountsAgreeWithTheLibrary) {
    std::mt19937_64 random(777);
    std::vector<U64> sets = {0, 1, U64{1} << 31, U64{1} << 32, U64{1} << 63, ~U64{0}, 0xffffffffull, ~0xffffffffull};
    for (int i = 0; i < 2000; ++i) sets.push_back(i % 2 ? random() & random() : random() | random());
    for (U64 set : sets) {
        EXPECT_EQ(count_squares(set), static_cast<unsigned>(std::popcount(set))) << std::hex << set;
        if (!set) continue;
        EXPECT_EQ(bit_scan_forward(set), static_cast<unsigned>(std::countr_zero(set))) << std::hex << set;
        EXPECT_EQ(bit_scan_reverse(set), 63u - static_cast<unsigned>(std::countl_zero(set))) << std::hex << set;
        if (const U32 low = static_cast<U32>(set)) {
            EXPECT_EQ(lowest_bit(low), static_cast<unsigned>(std::countr_zero(low)));
        }
    }
}
