// Ray walks that read one word of each set must answer exactly as the walks over whole sets:
// every ray, every square, occupancies dense and sparse, both halves of the board.
#include <gtest/gtest.h>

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
    bool operator==(const Walk_result&) const = default;
};

template <class R, Half H>
Walk_result walk(unsigned s, U64 occupied, U64 targets) {
    using W = Ray_from<R, H>;
    Walk_result r{W::meets(s, occupied), 0, false, {}};
    if (r.meets) {
        r.nearest = W::nearest(s, occupied);
        r.holds_nearest = W::holds(targets, r.nearest);
    }
    W::for_each_free_square(s, occupied, [&](unsigned t) { r.free_squares.push_back(t); });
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
