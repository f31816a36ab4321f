// The self-check's messages: one line per differing field, in the order the fields are
// compared, written to standard output.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "board/bitboard.h"
#include "board/self_check.h"
#include "support/fixtures.h"
#include "support/stdout_capture.h"

using namespace vorun;

namespace {

// What Test_Bitboard writes to descriptor 1 while it compares the two records.
std::string self_check_output(const Bitboard& saved, const Bitboard& live) {
    // The capture is created before the comparison runs and read only after it, so the returned
    // text holds just what this call printed. A new capture for each call keeps the lines of one
    // comparison out of the next.
    vorun_test::Stdout_capture capture;
    Test_Bitboard(saved, live);
    return capture.text();
}

// Sets up the global board and returns a copy of it. Tests can therefore alter their records
// freely without touching the global one, and each call sets the position again.
Bitboard kiwipete() {
    vorun_test::set_position("r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1");
    return bitboard;
}

} // namespace

TEST(SelfCheck, EqualRecordsPrintNothing) {
    const Bitboard saved = kiwipete();
    Bitboard live = saved;
    // Neither the quiescence backup nor the undo entries are compared.
    live.save_all_enemy_piece = ~U64{0};
    // Flipping the low bit makes the entry differ from the saved one whatever it held, so empty
    // output means the entry was skipped, not that it happened to be equal.
    live.undo_state[0].castling_K ^= 1;
    live.undo_state[100].taking_passage_yes ^= 1;
    EXPECT_EQ(self_check_output(saved, live), "");
}

// Each row is checked twice: alone on a fresh copy, where exactly its own line must appear, and
// together with all the others on one record, where the order of the lines is checked as well.
TEST(SelfCheck, OneLinePerFieldInTableOrder) {
    struct Case {
        std::function<void(Bitboard&)> change;
        // The whole output is compared with this text, so spacing, the closing newline and the
        // index after an array name all count: a change to white_name_from_coord[37] must end in
        // "[k]37".
        const char* line;
    };
    // Row order is part of the expectation. The piece sets alternate by index, white_piece[0],
    // black_piece[0], then white_piece[1], while the squares follow in rising order. Each row must
    // change a field or element of its own: two rows flipping the same bit would cancel out in the
    // combined record and its lines would be missing.
    const Case cases[] = {
        {[](Bitboard& b) { b.all_piece ^= 1; }, "white test_all_piece != bitboard->all_piece\n"},
        {[](Bitboard& b) { b.all_white_piece ^= 1; }, "white test_all_white_piece != bitboard->all_white_piece\n"},
        {[](Bitboard& b) { b.all_black_piece ^= 1; }, "white test_all_black_piece != bitboard->all_black_piece\n"},
        {[](Bitboard& b) { b.colour_move ^= 1; }, "white test_colour_move != bitboard->colour_move\n"},
        {[](Bitboard& b) { b.taking_passage_yes ^= 1; },
         "white test_taking_passage_yes != bitboard->taking_passage_yes\n"},
        {[](Bitboard& b) { b.taking_passage_x ^= 1; }, "white test_taking_passage_x != bitboard->taking_passage_x\n"},
        {[](Bitboard& b) { b.taking_passage_y ^= 1; }, "white test_taking_passage_y != bitboard->taking_passage_y\n"},
        {[](Bitboard& b) { b.castling_Q ^= 1; }, "white test_castling_Q != bitboard->castling_Q\n"},
        {[](Bitboard& b) { b.castling_K ^= 1; }, "white test_castling_K != bitboard->castling_K\n"},
        {[](Bitboard& b) { b.castling_q ^= 1; }, "white test_castling_q != bitboard->castling_q\n"},
        {[](Bitboard& b) { b.castling_k ^= 1; }, "white test_castling_k != bitboard->castling_k\n"},
        {[](Bitboard& b) { b.hash_key ^= 1; }, "white test_hash_key !=  bitboard->hash_key\n"},
        {[](Bitboard& b) { b.value_white_material += 100; },
         "white test_value_white_material != bitboard->value_white_material\n"},
        {[](Bitboard& b) { b.value_black_material -= 100; },
         "white test_value_black_material != bitboard->value_black_material\n"},
        {[](Bitboard& b) { b.white_piece[0] ^= 1; }, "white test_white_piece[n] = bitboard->white_piece[n]0\n"},
        {[](Bitboard& b) { b.black_piece[0] ^= 1; }, "white test_black_piece[n] = bitboard->black_piece[n]0\n"},
        {[](Bitboard& b) { b.white_piece[1] ^= 1; }, "white test_white_piece[n] = bitboard->white_piece[n]1\n"},
        {[](Bitboard& b) { b.black_piece[6] ^= 1; }, "white test_black_piece[n] = bitboard->black_piece[n]6\n"},
        {[](Bitboard& b) { b.white_name_from_coord[0] ^= 1; },
         "white test_white_name_from_coord[k] = bitboard->white_name_from_coord[k]0\n"},
        {[](Bitboard& b) { b.black_name_from_coord[0] ^= 1; },
         "white test_black_name_from_coord[k] = bitboard->black_name_from_coord[k]0\n"},
        {[](Bitboard& b) { b.white_name_from_coord[37] ^= 1; },
         "white test_white_name_from_coord[k] = bitboard->white_name_from_coord[k]37\n"},
        {[](Bitboard& b) { b.black_name_from_coord[63] ^= 1; },
         "white test_black_name_from_coord[k] = bitboard->black_name_from_coord[k]63\n"},
    };
    const Bitboard saved = kiwipete();
    Bitboard all_changed = saved;
    std::string all_lines;
    for (const Case& c : cases) {
        // Starting again from the saved record keeps earlier rows' changes out, so a single line
        // is expected.
        Bitboard live = saved;
        c.change(live);
        EXPECT_EQ(self_check_output(saved, live), c.line);
        // The same change also builds up in the combined record, while its line is appended to the
        // expected text in step.
        c.change(all_changed);
        all_lines += c.line;
    }
    // Every difference at once: the lines come in the order of the table above.
    EXPECT_EQ(self_check_output(saved, all_changed), all_lines);
}
