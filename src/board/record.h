// The owner of the position record's field lists beyond clear and copy: completing a record
// after setup, and comparing two records field by field.
#pragma once

#include <cstring>

#include "board/bitboard.h"

namespace vorun {

// Sum of the piece values of one side's sets, indexed by piece type; kings count nothing.
U16 count_material(const U64* pieces);

// Counts what setup leaves out and make and unmake keep from then on: the material sums, the
// evaluation's sums and king squares, and the key. b must be the live record, the one whose key
// the key code computes.
void complete_record(Bitboard& b);

// Calls differs(name) for each field in which a and b differ, in the record's order. All fields
// are compared but the per-ply entries (undo_state) and the quiescence search's backup
// (save_all_enemy_piece): scratch space, not the position. These are the fields copy_bitboard
// copies.
template <class Report>
void for_each_difference(const Bitboard& a, const Bitboard& b, Report&& differs) {
    auto field = [&](bool differ, const char* name) {
        if (differ) differs(name);
    };
    auto array = [&](const auto& x, const auto& y, const char* name) {
        static_assert(sizeof x == sizeof y);
        if (std::memcmp(x, y, sizeof x) != 0) differs(name);
    };
    field(a.all_piece != b.all_piece, "all_piece");
    field(a.all_white_piece != b.all_white_piece, "all_white_piece");
    field(a.all_black_piece != b.all_black_piece, "all_black_piece");
    array(a.white_piece, b.white_piece, "white_piece");
    array(a.black_piece, b.black_piece, "black_piece");
    array(a.white_name_from_coord, b.white_name_from_coord, "white_name_from_coord");
    array(a.black_name_from_coord, b.black_name_from_coord, "black_name_from_coord");
    field(a.colour_move != b.colour_move, "colour_move");
    field(a.taking_passage_yes != b.taking_passage_yes, "taking_passage_yes");
    field(a.taking_passage_x != b.taking_passage_x, "taking_passage_x");
    field(a.taking_passage_y != b.taking_passage_y, "taking_passage_y");
    field(a.castling_Q != b.castling_Q, "castling_Q");
    field(a.castling_K != b.castling_K, "castling_K");
    field(a.castling_q != b.castling_q, "castling_q");
    field(a.castling_k != b.castling_k, "castling_k");
    field(a.minor_square_sum != b.minor_square_sum, "minor_square_sum");
    field(a.white_king_square != b.white_king_square, "white_king_square");
    field(a.black_king_square != b.black_king_square, "black_king_square");
    field(a.value_white_material != b.value_white_material, "value_white_material");
    field(a.value_black_material != b.value_black_material, "value_black_material");
    field(a.hash_key != b.hash_key, "hash_key");
    array(a.files_occupied, b.files_occupied, "files_occupied");
}

// Do a and b agree in every field for_each_difference compares?
inline bool same_record(const Bitboard& a, const Bitboard& b) {
    bool same = true;
    for_each_difference(a, b, [&](const char*) { same = false; });
    return same;
}

} // namespace vorun
