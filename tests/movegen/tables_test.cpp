// Spot values of the constant tables (the rules themselves are checked at compile time).
#include <gtest/gtest.h>

#include "movegen/tables.h"

using namespace vorun;

TEST(Tables, PieceValues) {
    EXPECT_EQ(piece_value[pawn], 100);
    EXPECT_EQ(piece_value[queen], 1200);
    EXPECT_EQ(piece_value[king], 0);
}
