// Make and unmake of every kind of move for both colours: the position after make equals the
// position the FEN after the move describes, the key update agrees with a full recount, and
// unmake gives back the record exactly.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "board/bitboard.h"
#include "board/make_move.h"
#include "board/record.h"
#include "board/square_values.h"
#include "board/zobrist.h"
#include "movegen/generate.h"
#include "support/fixtures.h"

using namespace vorun;
using vorun_test::move_text;
using vorun_test::set_position;

namespace {

// Names of the fields in which a and b differ, as for_each_difference compares them; hash_key
// and the en passant square can be left out.
std::vector<std::string> differences(const Bitboard& a, const Bitboard& b, bool with_key, bool with_passage_square) {
    std::vector<std::string> out;
    for_each_difference(a, b, [&](const char* name) {
        const std::string field = name;
        if (!with_key && field == "hash_key") return;
        if (!with_passage_square && (field == "taking_passage_x" || field == "taking_passage_y")) return;
        out.push_back(field);
    });
    return out;
}

// One list shared by the helpers and tests below. An index stays valid only until the next
// generation or hand-written word, so nothing may refill the list between a make and its unmake.
Move_list generated;

// Picks the generator by the turn stored in the live record, so it has to run before make, which
// passes the turn to the other side.
void generate_side_to_move() {
    if (bitboard.colour_move == white) generate_all<white>(generated, bitboard);
    else generate_all<black>(generated, bitboard);
}

// Index of the first generated move with this text (and this type, when one is given).
int find_move(const std::string& text, unsigned type) {
    // Generates afresh from the live board, so the index returned fits the list that make and
    // unmake read.
    generate_side_to_move();
    // The four promotions of a pawn share one text: a7a8 matches queen, rook, bishop and knight
    // alike, and the type tells them apart. Type 0 accepts whichever comes first.
    for (unsigned i = 0; i < generated.count; ++i)
        if (move_text(generated.move[i]) == text && (type == 0 || move_type(generated.move[i]) == type))
            return static_cast<int>(i);
    // Callers must rule out -1 before narrowing the index, since as a U8 it would become 255.
    return -1;
}

// The colour is an argument and not read from the record, so that the same value serves make, the
// key update and unmake although the turn changes in between.
void make(Colour c, U8 index, U8 ply) {
    if (c == white) make_move_white(bitboard, index, ply, generated.move);
    else make_move_black(bitboard, index, ply, generated.move);
}

// Here c is the side that made the move, while colour_move already names its opponent. Index and
// ply must be those given to make.
void unmake(Colour c, U8 index, U8 ply) {
    if (c == white) unmake_move_white(bitboard, index, ply, generated.move);
    else unmake_move_black(bitboard, index, ply, generated.move);
}

// Tells whether an undo entry holds the en passant state and castling rights of b. The move alone
// cannot give these back, so b must be a copy taken before the move was made.
bool same_entry(const Undo_state& e, const Bitboard& b) {
    return e.taking_passage_yes == b.taking_passage_yes && e.taking_passage_x == b.taking_passage_x &&
           e.taking_passage_y == b.taking_passage_y && e.castling_Q == b.castling_Q && e.castling_K == b.castling_K &&
           e.castling_q == b.castling_q && e.castling_k == b.castling_k;
}

// One move with the positions around it. The last two FEN fields stay at 0 1 even after a black
// move, because read_fen stops after the en passant field.
struct Case {
    const char* before;
    const char* move;
    unsigned type; // 0: the first move with this text
    // Names the en passant square after a double step even when no pawn can capture there: e2e4
    // from the start gives e3, though the black pawns all stand on the seventh rank.
    const char* after;
};

// clang-format off
const Case cases[] = {
    // Pawn steps and the en passant state.
    {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", "e2e4", 0,
     "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1"},
    {"rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1", "e7e5", 0,
     "rnbqkbnr/pppp1ppp/8/4p3/4P3/8/PPPP1PPP/RNBQKBNR w KQkq e6 0 1"},
    {"rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1", "e7e6", 0,
     "rnbqkbnr/pppp1ppp/4p3/8/4P3/8/PPPP1PPP/RNBQKBNR w KQkq - 0 1"},
    {"rnbqkbnr/pppp1ppp/8/4p3/4P3/8/PPPP1PPP/RNBQKBNR w KQkq e6 0 1", "g1f3", 0,
     "rnbqkbnr/pppp1ppp/8/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R b KQkq - 0 1"},
    {"4k3/8/8/3p4/4P3/8/8/4K3 w - - 0 1", "e4d5", 0, "4k3/8/8/3P4/8/8/8/4K3 b - - 0 1"},
    {"4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1", "e5d6", 0, "4k3/8/3P4/8/8/8/8/4K3 b - - 0 1"},
    {"4k3/8/8/8/3pP3/8/8/4K3 b - e3 0 1", "d4e3", 0, "4k3/8/8/8/8/4p3/8/4K3 w - - 0 1"},
    // Promotions, with the material changing by the new piece less the pawn.
    {"4k3/P7/8/8/8/8/8/4K3 w - - 0 1", "a7a8", promote_queen, "Q3k3/8/8/8/8/8/8/4K3 b - - 0 1"},
    {"4k3/P7/8/8/8/8/8/4K3 w - - 0 1", "a7a8", promote_rook, "R3k3/8/8/8/8/8/8/4K3 b - - 0 1"},
    {"4k3/P7/8/8/8/8/8/4K3 w - - 0 1", "a7a8", promote_bishop, "B3k3/8/8/8/8/8/8/4K3 b - - 0 1"},
    {"4k3/P7/8/8/8/8/8/4K3 w - - 0 1", "a7a8", promote_knight, "N3k3/8/8/8/8/8/8/4K3 b - - 0 1"},
    {"4k3/8/8/8/8/8/p7/4K3 b - - 0 1", "a2a1", promote_knight, "4k3/8/8/8/8/8/8/n3K3 w - - 0 1"},
    {"4k3/8/8/8/8/8/p7/4K3 b - - 0 1", "a2a1", promote_queen, "4k3/8/8/8/8/8/8/q3K3 w - - 0 1"},
    // Capturing promotions; a rook taken on its corner takes its side's right.
    {"r3k3/1P6/8/8/8/8/8/4K3 w q - 0 1", "b7a8", capture_promote_queen, "Q3k3/8/8/8/8/8/8/4K3 b - - 0 1"},
    {"rn2k3/1P6/8/8/8/8/8/4K3 w q - 0 1", "b7a8", capture_promote_knight, "Nn2k3/8/8/8/8/8/8/4K3 b - - 0 1"},
    {"4k3/8/8/8/8/8/6p1/4K2R b K - 0 1", "g2h1", capture_promote_rook, "4k3/8/8/8/8/8/8/4K2r w - - 0 1"},
    {"4k3/8/8/8/8/8/1p6/R1B1K3 b Q - 0 1", "b2c1", capture_promote_bishop, "4k3/8/8/8/8/8/8/R1b1K3 w Q - 0 1"},
    // Castling, both sides, both colours.
    {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "e1g1", castle_king_side, "r3k2r/8/8/8/8/8/8/R4RK1 b kq - 0 1"},
    {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "e1c1", castle_queen_side, "r3k2r/8/8/8/8/8/8/2KR3R b kq - 0 1"},
    {"r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1", "e8g8", castle_king_side, "r4rk1/8/8/8/8/8/8/R3K2R w KQ - 0 1"},
    {"r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1", "e8c8", castle_queen_side, "2kr3r/8/8/8/8/8/8/R3K2R w KQ - 0 1"},
    // Rights lost by king and rook moves and by captures on the corners.
    {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "e1e2", 0, "r3k2r/8/8/8/8/8/4K3/R6R b kq - 0 1"},
    {"r3k2r/8/8/8/8/8/3p4/R3K2R w KQkq - 0 1", "e1d2", 0, "r3k2r/8/8/8/8/8/3K4/R6R b kq - 0 1"},
    {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "a1b1", 0, "r3k2r/8/8/8/8/8/8/1R2K2R b Kkq - 0 1"},
    {"r3k2r/8/8/8/8/8/8/R3K2R w Kkq - 0 1", "a1b1", 0, "r3k2r/8/8/8/8/8/8/1R2K2R b Kkq - 0 1"},
    {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "h1h7", 0, "r3k2r/7R/8/8/8/8/8/R3K3 b Qkq - 0 1"},
    {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "a1a8", 0, "R3k2r/8/8/8/8/8/8/4K2R b Kk - 0 1"},
    {"r3k2r/8/8/8/8/8/1B6/R3K2R w KQkq - 0 1", "b2h8", 0, "r3k2B/8/8/8/8/8/8/R3K2R b KQq - 0 1"},
    {"r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1", "e8d7", 0, "r6r/3k4/8/8/8/8/8/R3K2R w KQ - 0 1"},
    {"r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1", "h8h2", 0, "r3k3/8/8/8/8/8/7r/R3K2R w KQq - 0 1"},
    {"r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1", "a8a1", 0, "4k2r/8/8/8/8/8/8/r3K2R w Kk - 0 1"},
    {"4k3/8/8/4b3/8/8/8/R3K2R b KQ - 0 1", "e5a1", 0, "4k3/8/8/8/8/8/8/b3K2R w K - 0 1"},
    {"4k2r/8/8/8/8/8/8/4K2R b Kk - 0 1", "h8h1", 0, "4k3/8/8/8/8/8/8/4K2r w - - 0 1"},
};
// clang-format on

} // namespace

TEST(MakeMove, EveryKindOfMoveBothColours) {
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.before) + "  " + c.move);
        // Both setups write the one global record, so the expected position is loaded and copied
        // first. The position before the move must be the live one when make runs.
        set_position(c.after);
        Bitboard expected;
        copy_bitboard(expected, bitboard);
        set_position(c.before);
        // The incremental update starts from this key, so it is a full count. The copy below is
        // taken afterwards and therefore holds it too.
        compute_hash_key(zobrist);
        Bitboard before;
        copy_bitboard(before, bitboard);

        const int index = find_move(c.move, c.type);
        // A fatal assertion leaves the whole test, so the later cases do not run after a missing
        // move.
        ASSERT_GE(index, 0) << "move not generated";
        const Colour mover = bitboard.colour_move == white ? white : black;
        // The ply picks the undo slot: make fills undo_state[7], and the key update and unmake
        // must be given that same slot.
        const U8 ply = 7;
        make(mover, static_cast<U8>(index), ply);

        EXPECT_TRUE(same_entry(bitboard.undo_state[ply], before));
        // The key is left out because make has not touched it. The square counts only with the
        // flag: after e7e6 the record still holds e3 as file 4, rank 2, while setup from the FEN's
        // "-" writes 0 and 0.
        EXPECT_EQ(differences(bitboard, expected, false, bitboard.taking_passage_yes != 0), std::vector<std::string>{});
        if (!bitboard.taking_passage_yes) {
            // Without a capture to offer, the square keeps what it held before.
            EXPECT_EQ(bitboard.taking_passage_x, before.taking_passage_x);
            EXPECT_EQ(bitboard.taking_passage_y, before.taking_passage_y);
        }
        EXPECT_EQ(bitboard.hash_key, before.hash_key) << "make leaves the key to the caller";

        // The board already shows the new state, so the old castling rights and en passant state
        // reach the update through the undo entry.
        update_hash_key(zobrist, mover, static_cast<U8>(index), generated.move, bitboard.undo_state[ply]);
        // Saved first, because the full count writes its result over the same field.
        const U64 incremental = bitboard.hash_key;
        compute_hash_key(zobrist);
        EXPECT_EQ(incremental, bitboard.hash_key) << "incremental key";

        unmake(mover, static_cast<U8>(index), ply);
        // The update and the recount have changed the key, so it is put back by hand before a
        // comparison that includes it. That comparison therefore says nothing about unmake and the
        // key.
        bitboard.hash_key = before.hash_key;
        EXPECT_EQ(differences(bitboard, before, true, true), std::vector<std::string>{});
    }
}

TEST(MakeMove, UnmakeRestoresEveryMoveOfBusyPositions) {
    const char* fens[] = {
        "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
        "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1",
        "r3k2r/pPppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPpP/R3K2R b KQkq - 0 1",
        "rnbqkbnr/ppp1pppp/8/8/2PpP3/8/PP1P1PPP/RNBQKBNR b KQkq c3 0 3",
        // Setup allows several kings, and the kept king square is the lowest one's: a king
        // moving past another, a lowest king taken, an only king taken.
        "4k3/8/8/8/8/8/K7/K7 w - - 0 1",
        "k7/k7/8/8/8/8/8/4K3 b - - 0 1",
        "R5kk/8/8/8/8/8/8/4K3 w - - 0 1",
        "R6k/8/8/8/8/8/8/4K3 w - - 0 1",
        // Nxe5 takes the minor sum from -1 to 14 and black's material to 0.
        "4k3/8/8/4n3/8/3N4/8/4K3 w - - 0 1",
    };
    for (const char* fen : fens) {
        set_position(fen);
        compute_hash_key(zobrist);
        Bitboard before;
        copy_bitboard(before, bitboard);
        const Colour mover = bitboard.colour_move == white ? white : black;
        generate_side_to_move();
        ASSERT_GT(generated.count, 0) << fen;
        for (unsigned i = 0; i < generated.count; ++i) {
            make(mover, static_cast<U8>(i), 0);
            EXPECT_EQ(bitboard.all_piece, bitboard.all_white_piece | bitboard.all_black_piece);
            EXPECT_EQ(bitboard.all_white_piece & bitboard.all_black_piece, 0u);
            EXPECT_TRUE(evaluation_sums_agree(bitboard)) << fen << " " << move_text(generated.move[i]);
            EXPECT_EQ(bitboard.value_white_material, count_material(bitboard.white_piece)) << fen;
            EXPECT_EQ(bitboard.value_black_material, count_material(bitboard.black_piece)) << fen;
            unmake(mover, static_cast<U8>(i), 0);
            EXPECT_EQ(differences(bitboard, before, true, true), std::vector<std::string>{})
                << fen << " " << move_text(generated.move[i]) << " type " << move_type(generated.move[i]);
        }
    }
}

TEST(MakeMove, PiecesComeFromTheBoardRightsFromTheWord) {
    // The word claims a knight moves and a rook is taken; the board holds a bishop on b2 and
    // a knight on h8. Material follows the board, the castling right follows the word.
    set_position("r3k2n/8/8/8/8/8/1B6/4K3 w q - 0 1");
    // Set by hand because setup keeps this right only with a black rook on h8, and a knight stands
    // there.
    bitboard.castling_k = 1;
    // Origin 9 is b2, file 1 plus 8 times rank 1. The first argument is the piece taken and the
    // last the piece moved; both disagree with the board.
    generated.move[0] = make_move_word(rook, capture_move, 9, h8, knight);
    const U16 black_material = bitboard.value_black_material;
    make_move_white(bitboard, 0, 0, generated.move);
    EXPECT_EQ(bitboard.white_name_from_coord[h8], bishop);
    EXPECT_EQ(bitboard.white_piece[bishop], square_bit[h8]);
    // Black loses the value of the knight that stood on h8, not that of the rook named in the
    // word.
    EXPECT_EQ(bitboard.value_black_material, black_material - piece_value[knight]);
    EXPECT_EQ(bitboard.castling_k, 0);

    // A knight taken on h8 leaves the right alone.
    set_position("r3k2n/8/8/8/8/8/1B6/4K3 w q - 0 1");
    bitboard.castling_k = 1;
    // This time the word comes from the generator and names the knight really taken. So it is the
    // rook in the word, not a capture on h8 as such, that ends the right.
    const int index = find_move("b2h8", 0);
    ASSERT_GE(index, 0);
    make_move_white(bitboard, static_cast<U8>(index), 0, generated.move);
    EXPECT_EQ(bitboard.castling_k, 1);
}

TEST(MakeMove, UnknownTypeOnlyPassesTheTurn) {
    // Setup keeps d6 because the square is empty and a black pawn stands on d5, so the flag is set
    // and its clearing can be seen.
    set_position("4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1");
    Bitboard before;
    copy_bitboard(before, bitboard);
    // Squares 36 and 44 are e5 and e6, an ordinary step for the white pawn, so only the type 7
    // keeps the pieces where they are.
    generated.move[0] = make_move_word(0, 7, 36, 44, pawn);
    make_move_white(bitboard, 0, 3, generated.move);
    Bitboard expected;
    copy_bitboard(expected, before);
    expected.colour_move = black;
    // Only the flag goes; the square stays at file 3, rank 5. The comparison includes both the
    // square and the key, which must be unchanged.
    expected.taking_passage_yes = 0;
    EXPECT_EQ(differences(bitboard, expected, true, true), std::vector<std::string>{});
    EXPECT_TRUE(same_entry(bitboard.undo_state[3], before));
    unmake_move_white(bitboard, 0, 3, generated.move);
    // The turn and the en passant flag must both come back, although no piece has moved.
    EXPECT_EQ(differences(bitboard, before, true, true), std::vector<std::string>{});
}
