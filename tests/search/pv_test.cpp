// Principal variation store: publishing the path to a node and copying lines out and back in.
#include <gtest/gtest.h>

#include "search/pv.h"

using namespace vorun;

namespace {

Move path_move(unsigned ply) { return make_move_word(0, quiet_move, ply, ply + 1, rook); }

// A current path of distinct moves over every ply, and a best line full of other moves.
void fill_store() {
    for (unsigned p = 0; p < ply_slots; ++p) {
        pv_store.current_line.moves[p] = path_move(p);
        pv_store.best_line.moves[p] = make_move_word(0, quiet_move, 63, p % 63, queen);
    }
    pv_store.best_line.score_move = 12345;
    pv_store.best_line.count = 77;
}

void expect_same_line(const PV_line& a, const PV_line& b) {
    EXPECT_EQ(a.count, b.count);
    EXPECT_EQ(a.score_move, b.score_move);
    for (unsigned i = 0; i < a.count && i < b.count; ++i) EXPECT_EQ(a.moves[i], b.moves[i]) << "move " << i;
}

} // namespace

TEST(PrincipalVariation, TakePathAsBestEndsTheLineAtTheCallingNode) {
    for (const U8 ply : {U8{0}, U8{1}, U8{5}, U8{max_ply}}) {
        fill_store();
        const Move beyond = pv_store.best_line.moves[ply];
        take_path_as_best(-250, ply);
        const PV_line& best = pv_store.best_line;
        EXPECT_EQ(best.count, ply);
        EXPECT_EQ(best.score_move, -250);
        for (unsigned i = 0; i < ply; ++i) EXPECT_EQ(best.moves[i], path_move(i)) << "ply " << +ply << " move " << i;
        EXPECT_EQ(best.moves[ply], beyond) << "the slot at the node's own ply is not part of the line";
    }
}

TEST(PrincipalVariation, SetCurrentMoveStoresTheListMoveAtThePly) {
    fill_store();
    Move_list list{};
    list.move[0] = path_move(40);
    list.move[3] = make_move_word(0, castle_king_side, e1, g1, king);
    list.count = 4;
    set_current_move(3, 2, list);
    EXPECT_EQ(pv_store.current_line.moves[2], list.move[3]);
    EXPECT_EQ(pv_store.current_line.moves[1], path_move(1));
    EXPECT_EQ(pv_store.current_line.moves[3], path_move(3));
}

TEST(PrincipalVariation, CopyOutThenInRestoresTheBestLineExactly) {
    fill_store();
    take_path_as_best(431, 6);
    const PV_line published = pv_store.best_line;

    PV_line local{};
    copy_best_line_out(local);
    expect_same_line(local, published);

    // A later child publishes a longer line with another score; the node puts its own back.
    pv_store.current_line.moves[2] = path_move(90);
    take_path_as_best(-7, 9);
    copy_best_line_in(local);
    expect_same_line(pv_store.best_line, published);
}
