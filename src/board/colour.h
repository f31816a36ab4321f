// What differs between the colours, as compile-time values: the opponent, the pawn's direction
// and ranks, castling by wing, and which of two scores a side prefers. Colour-dependent code
// asks these instead of deriving them again, so that each rule is written once.
#pragma once

#include "board/bitboard.h"
#include "board/move.h"

namespace vorun {

template <Colour C> constexpr Colour opponent = C == white ? black : white;

constexpr U64 rank_mask(unsigned rank) { return U64{0xff} << (8 * rank); }

template <Colour C>
struct Side {
    static constexpr bool is_white = C == white;
    static constexpr int forward = is_white ? 8 : -8; // square step of a pawn push
    static constexpr unsigned home = is_white ? a1 : a8; // first square of the back rank
    static constexpr unsigned pawn_start_rank = is_white ? 1 : 6; // double steps start here
    static constexpr unsigned promotion_rank = is_white ? 6 : 1;  // a pawn here promotes with its next move
    static constexpr unsigned last_rank = is_white ? 7 : 0;       // where promotions land
    static constexpr unsigned en_passant_rank = is_white ? 4 : 3; // a pawn here may take en passant
    static constexpr U64 pawn_start_mask = rank_mask(pawn_start_rank);
    static constexpr U64 promotion_mask = rank_mask(promotion_rank);
    static constexpr U64 last_rank_mask = rank_mask(last_rank);
    static constexpr U64 en_passant_mask = rank_mask(en_passant_rank);

    // The squares one push ahead of each square of the set, and the set moved back towards
    // the side's home rank by whole ranks.
    static constexpr U64 ahead(U64 set) { return is_white ? set << 8 : set >> 8; }
    static constexpr U64 back(U64 set, unsigned ranks) { return is_white ? set >> 8 * ranks : set << 8 * ranks; }
    // Does the side prefer score a to score b? White maximises, black minimises.
    static constexpr bool better(int a, int b) { return is_white ? a > b : a < b; }
    // a at least as good as b for the side.
    static constexpr bool at_least(int a, int b) { return is_white ? a >= b : a <= b; }
    // Of a window, the bound the side's moves raise (alpha for white, beta for black) and the
    // one at which the opponent refutes them.
    static constexpr int own_bound(int alpha, int beta) { return is_white ? alpha : beta; }
    static constexpr int cut_bound(int alpha, int beta) { return is_white ? beta : alpha; }
};

static_assert(Side<white>::promotion_mask == 0x00ff000000000000ull &&
              Side<black>::pawn_start_mask == 0x00ff000000000000ull);

enum class Wing { queen_side, king_side };

// Castling of side C on one wing: the squares, the right, and the squares the king stands on,
// crosses and reaches, which must not be attacked (tested in this order).
template <Colour C, Wing W>
struct Castling {
    static constexpr bool queen_side = W == Wing::queen_side;
    static constexpr unsigned home = Side<C>::home;
    static constexpr Move_type type = queen_side ? castle_queen_side : castle_king_side;
    static constexpr unsigned king_from = home + 4;
    static constexpr unsigned king_to = home + (queen_side ? 2 : 6);
    static constexpr unsigned rook_from = home + (queen_side ? 0 : 7);
    static constexpr unsigned rook_to = home + (queen_side ? 3 : 5);
    // Squares between king and rook, which must be empty.
    static constexpr U64 between = queen_side ? U64{0x0e} << home : U64{0x60} << home;
    static constexpr unsigned safe[3] = {queen_side ? home + 2 : home + 4, home + (queen_side ? 3 : 5),
                                         queen_side ? home + 4 : home + 6};

    // The record's right of this wing, writable through a writable record.
    template <class Record>
    static auto& right(Record& b) {
        if constexpr (C == white) return queen_side ? b.castling_Q : b.castling_K;
        else return queen_side ? b.castling_q : b.castling_k;
    }
};

static_assert(Castling<white, Wing::queen_side>::between == 0x0e &&
              Castling<black, Wing::king_side>::between == 0x60ull << 56);
static_assert(Castling<black, Wing::king_side>::rook_from == h8 && Castling<white, Wing::queen_side>::rook_to == d1);

} // namespace vorun
