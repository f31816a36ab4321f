// Would the quiet generator produce this move word here, and can the list be full: the tests
// that let a search try a stored or killer move before it generates the quiet moves.
#pragma once

#include <array>

#include "board/attacks.h"
#include "board/bitboard.h"
#include "board/colour.h"
#include "board/move.h"
#include "board/pins.h"
#include "board/square_sets.h"
#include "board/tables.h"
#include "movegen/castling.h"

namespace vorun {

// The largest move list the generators can fill for a side with this much material on the
// board and this many pawns: king 8 steps and 2 castlings, pawn 12 (a promotion with two
// captures), knight 8, bishop 13, rook 14, queen 27 destinations. Per unit of value the pawn
// gives most and the bishop next, so the bound assumes bishops for the value beyond the pawns.
constexpr int most_moves(int material, int pawns) {
    const int others = material - 100 * pawns;
    return 10 + 12 * pawns + (13 * (others > 0 ? others : 0) + 399) / 400;
}
static_assert(most_moves(4800, 8) == 236); // the full set of a side at the start

// True when the list of side C cannot reach its last slot, so every move the generators would
// produce is in it: a test on a single word then agrees with a search of the full list.
template <Colour C>
inline bool list_never_full(const Bitboard& b) {
    const int material = material_of<C>(b);
    constexpr int no_pawn_limit = 2041; // 10 + 12 per 100: no mix of pieces fills the list
    if (material <= no_pawn_limit) return true;
    const int pawns = static_cast<int>(count_squares(pieces_of<C>(b)[pawn]));
    return most_moves(material, pawns) < static_cast<int>(move_list_limit) && pawns * 100 <= material;
}

// Whether generate_quiet<C> would produce the word m (quiet moves and castling) here.
template <Colour C>
inline bool generates_quiet(const Bitboard& b, Move m) {
    using S = Side<C>;
    constexpr int forward = S::forward;
    constexpr U64 pawn_ranks = 0x00ffffffffffff00ull;
    const U64* own = pieces_of<C>(b);
    const unsigned f = from(m), t = to(m), p = piece(m), type = move_type(m);
    const U64 occupied = b.all_piece;
    if (occupied & square_bit[t]) return false;

    if (type == quiet_move) {
        if (p == king) return own[king] && bit_scan_forward(own[king]) == f && (king_attacks[f] & square_bit[t]);
        if (p > king || !(own[p] & square_bit[f])) return false;
        switch (p) {
        case knight: return (knight_attacks[f] & square_bit[t]) != 0;
        case bishop: return (diagonal_lines[f] & square_bit[t]) && !(between[f][t] & occupied);
        case rook: return (straight_lines[f] & square_bit[t]) && !(between[f][t] & occupied);
        case queen: return ((straight_lines[f] | diagonal_lines[f]) & square_bit[t]) && !(between[f][t] & occupied);
        case pawn: {
            if (!(pawn_ranks & square_bit[f])) return false;
            const unsigned single = f + forward;
            if (t == single) return (f >> 3) != S::promotion_rank;
            return (f >> 3) == S::pawn_start_rank && t == single + forward && !(occupied & square_bit[single]);
        }
        default: return false;
        }
    }
    if ((type != castle_queen_side && type != castle_king_side) || p != king || !own[king] ||
        bit_scan_forward(own[king]) != f)
        return false;
    if (type == castle_queen_side)
        return t == Castling<C, Wing::queen_side>::king_to && castling_allowed<C, Wing::queen_side>(b);
    return t == Castling<C, Wing::king_side>::king_to && castling_allowed<C, Wing::king_side>(b);
}

} // namespace vorun
