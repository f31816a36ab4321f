// Clear and copy of the position record, and the one live record.
#include "board/bitboard.h"

#include <algorithm>
#include <iterator>

namespace vorun {

// Holds the storage of the live position and the field-by-field routines that empty a record or
// duplicate it. Both routines work on whichever record the caller passes and leave the undo
// entries alone. A field list that is checked at compile time ties them to the layout of the
// struct. Having static storage, the live record starts as all zero bytes, so its king squares
// read 0, which is a1, until something writes them.
Bitboard bitboard;

// Every field of the record, in order. A field added to or taken from Bitboard breaks the build
// here, until it is named: then clear_bitboard and copy_bitboard below, for_each_difference in
// board/record.h and, where the position needs it, complete_record must learn it too.
namespace {
// Never called: compiling it is the whole check.
[[maybe_unused]] void name_every_field(Bitboard& b) {
    // A structured binding must name exactly as many members as the struct has, here 24, so 23 or
    // 25 fields fail to compile. Names bind by position, so swapping two fields goes unnoticed.
    [[maybe_unused]] auto& [all_piece, all_white_piece, all_black_piece, white_piece, black_piece,
                            white_name_from_coord, black_name_from_coord, colour_move, taking_passage_yes,
                            taking_passage_x, taking_passage_y, castling_Q, castling_K, castling_q, castling_k,
                            minor_square_sum, white_king_square, black_king_square, value_white_material,
                            value_black_material, hash_key, save_all_enemy_piece, undo_state, files_occupied] = b;
}
} // namespace

void clear_bitboard(Bitboard& board) {
    board.all_piece = board.all_white_piece = board.all_black_piece = 0;
    std::fill(std::begin(board.white_piece), std::end(board.white_piece), 0);
    std::fill(std::begin(board.black_piece), std::end(board.black_piece), 0);
    std::fill(std::begin(board.white_name_from_coord), std::end(board.white_name_from_coord), 0);
    std::fill(std::begin(board.black_name_from_coord), std::end(board.black_name_from_coord), 0);
    board.colour_move = 0;
    board.taking_passage_yes = board.taking_passage_x = board.taking_passage_y = 0;
    board.castling_Q = board.castling_K = board.castling_q = board.castling_k = 0;
    board.hash_key = 0;
    board.value_white_material = board.value_black_material = 0;
    board.save_all_enemy_piece = 0;
    board.minor_square_sum = 0;
    std::fill(std::begin(board.files_occupied), std::end(board.files_occupied), 0);
    // Zero would mean a1, so an absent king needs 64, one past the last square; check_reach has an
    // empty row for that index.
    board.white_king_square = board.black_king_square = no_king;
}

// The two records must be distinct, because std::copy does not allow its destination to start
// inside the source range. The destination keeps its own undo entries, so the source's earlier
// moves cannot be unmade on the copy.
void copy_bitboard(Bitboard& destination, const Bitboard& source) {
    destination.all_piece = source.all_piece;
    destination.all_white_piece = source.all_white_piece;
    destination.all_black_piece = source.all_black_piece;
    std::copy(std::begin(source.white_piece), std::end(source.white_piece), destination.white_piece);
    std::copy(std::begin(source.black_piece), std::end(source.black_piece), destination.black_piece);
    std::copy(std::begin(source.white_name_from_coord), std::end(source.white_name_from_coord),
              destination.white_name_from_coord);
    std::copy(std::begin(source.black_name_from_coord), std::end(source.black_name_from_coord),
              destination.black_name_from_coord);
    destination.colour_move = source.colour_move;
    destination.taking_passage_yes = source.taking_passage_yes;
    destination.taking_passage_x = source.taking_passage_x;
    destination.taking_passage_y = source.taking_passage_y;
    destination.castling_Q = source.castling_Q;
    destination.castling_K = source.castling_K;
    destination.castling_q = source.castling_q;
    destination.castling_k = source.castling_k;
    // Key and sums are taken as they stand, not recounted, so the copy is only as consistent as
    // its source.
    destination.hash_key = source.hash_key;
    destination.value_white_material = source.value_white_material;
    destination.value_black_material = source.value_black_material;
    destination.minor_square_sum = source.minor_square_sum;
    // Must travel with all_piece, which it mirrors: a piece on square 28 is bit 28 there and bit 3
    // of files_occupied[4] here.
    std::copy(std::begin(source.files_occupied), std::end(source.files_occupied), destination.files_occupied);
    destination.white_king_square = source.white_king_square;
    destination.black_king_square = source.black_king_square;
}

} // namespace vorun
