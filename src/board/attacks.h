// Attack and check tests: the type of the first attacker found, 0 when none.
#pragma once

#include "board/bitboard.h"
#include "board/colour.h"
#include "board/move.h"
#include "board/slider_attacks.h"
#include "board/square_sets.h"
#include "board/tables.h"

namespace vorun {

// Squares on the four straight rays of each square, and on the four diagonal ones.
inline constexpr std::array<U64, 64> straight_lines = [] {
    std::array<U64, 64> t{};
    for (int s = 0; s < 64; ++s) t[s] = ray_north[s] | ray_west[s] | ray_south[s] | ray_east[s];
    return t;
}();
inline constexpr std::array<U64, 64> diagonal_lines = [] {
    std::array<U64, 64> t{};
    for (int s = 0; s < 64; ++s) t[s] = ray_north_east[s] | ray_north_west[s] | ray_south_west[s] | ray_south_east[s];
    return t;
}();

// Squares from which a pawn of colour A attacks each square, as the attack test looks for them:
// for black the two squares diagonally above (none from the eighth rank), for white the two
// diagonally below, from g2 on (rank 1 holds no white pawn).
template <Colour A>
inline constexpr std::array<U64, 64> pawn_attackers = [] {
    std::array<U64, 64> t{};
    for (unsigned s = 0; s < 64; ++s) {
        const unsigned file = s & 7;
        if (A == black && s < 56) {
            if (file != 0) t[s] |= square_bit[s + 7];
            if (file != 7) t[s] |= square_bit[s + 9];
        }
        if (A == white && s >= 14) {
            if (file != 7) t[s] |= square_bit[s - 7];
            if (file != 0) t[s] |= square_bit[s - 9];
        }
    }
    return t;
}();

// The type of the first leaper of colour A attacking the square: knights, king, then pawns.
template <Colour A>
VORUN_INLINE U8 leaper_attacker(unsigned square, const U64* pieces) {
    if (knight_attacks[square] & pieces[knight]) return knight;
    if (king_attacks[square] & pieces[king]) return king;
    if (pawn_attackers<A>[square] & pieces[pawn]) return pawn;
    return 0;
}

// Out of line, so that the compiler keeps the sets of the joint test in vector registers
// instead of moving them out for these tests.
template <Colour A>
[[gnu::noinline, gnu::cold]] U8 leaper_attacker_cold(unsigned square, const U64* pieces) {
    return leaper_attacker<A>(square, pieces);
}

// The type of the piece of `hits` on ray R from the square, 0 when the ray holds none.
template <class R>
VORUN_INLINE U8 hit_on_ray(unsigned square, U64 hits, const U8* names) {
    using Walk = Ray_from<R, Half::any>;
    return Walk::meets(square, hits) ? names[Walk::nearest(square, hits)] : 0;
}

// The type of the first of the candidate sliders on the square's straight rays (or its diagonal
// ones), in ray order, 0 when none attacks it. A ray holds at most one attacker, its nearest
// piece, so the attackers are the candidates in the looked-up attack set: a lone one needs no
// ray order, and of several the first ray that holds one gives it; the last ray is left to hold
// it when the others do not, the mask keeping the index in range should the record be wrong.
template <unsigned Lines>
VORUN_INLINE U8 first_slider(unsigned square, U64 candidates, U64 occupied, const U8* names) {
    const U64 hits = (Lines == rook ? rook_attacks(square, occupied) : bishop_attacks(square, occupied)) & candidates;
    if (!hits) return 0;
    if (!(hits & (hits - 1))) return names[bit_scan_forward(hits)];
    if constexpr (Lines == rook) {
        if (U8 t = hit_on_ray<North>(square, hits, names)) return t;
        if (U8 t = hit_on_ray<West>(square, hits, names)) return t;
        if (U8 t = hit_on_ray<South>(square, hits, names)) return t;
        return names[Ray_from<East, Half::any>::nearest(square, hits) & 63];
    } else {
        if (U8 t = hit_on_ray<North_east>(square, hits, names)) return t;
        if (U8 t = hit_on_ray<North_west>(square, hits, names)) return t;
        if (U8 t = hit_on_ray<South_west>(square, hits, names)) return t;
        return names[Ray_from<South_east, Half::any>::nearest(square, hits) & 63];
    }
}

// The same out of line, so that the test stays short for the many squares with no slider on
// their lines. The 64-bit build passes the record and reads the sets again, which measured
// cheaper there than passing them; the 32-bit build passes the candidates with the record,
// where each set passed is two words pushed.
template <unsigned Lines, Colour A>
[[gnu::noinline]] U8 looked_up_slider(unsigned square, const Bitboard& b) {
    return first_slider<Lines>(square, pieces_of<A>(b)[Lines] | pieces_of<A>(b)[queen], b.all_piece, names_of<A>(b));
}
template <unsigned Lines, Colour A>
[[gnu::noinline]] U8 looked_up_slider(unsigned square, U64 candidates, const Bitboard& b) {
    return first_slider<Lines>(square, candidates, b.all_piece, names_of<A>(b));
}

// Is `square` attacked by colour A? Rays north, west, south, east, then the diagonals,
// then knights, king and pawns; the first attacker found decides the answer.
template <Colour A>
inline U8 attacker_of(unsigned square, const Bitboard& b) {
    const U64* pieces = pieces_of<A>(b);
    if constexpr (wide_registers) {
        if ((pieces[rook] | pieces[queen]) & straight_lines[square])
            if (U8 t = looked_up_slider<rook, A>(square, b)) return t;
        if ((pieces[bishop] | pieces[queen]) & diagonal_lines[square])
            if (U8 t = looked_up_slider<bishop, A>(square, b)) return t;
        return leaper_attacker<A>(square, pieces);
    } else {
        if (const U64 straight = pieces[rook] | pieces[queen]; straight & straight_lines[square])
            if (U8 t = looked_up_slider<rook, A>(square, straight, b)) return t;
        if (const U64 diagonal = pieces[bishop] | pieces[queen]; diagonal & diagonal_lines[square])
            if (U8 t = looked_up_slider<bishop, A>(square, diagonal, b)) return t;
        // Each whole-set test costs the 32-bit build several moves between registers: it
        // tests the three leaper sets at once, as most squares are attacked by none of them.
        if (!((knight_attacks[square] & pieces[knight]) | (king_attacks[square] & pieces[king]) |
              (pawn_attackers<A>[square] & pieces[pawn])))
            return 0;
        return leaper_attacker_cold<A>(square, pieces);
    }
}

// Is the king of colour K attacked? A side without a king is never in check.
template <Colour K>
inline U8 king_in_check(const Bitboard& b) {
    const U64 kings = pieces_of<K>(b)[king];
    if (!kings) return 0;
    return attacker_of<opponent<K>>(bit_scan_forward(kings), b);
}

// For each square k and piece type of colour A, the squares from which that piece could attack
// k with nothing between: pawn attacks, leaper steps, and the slider lines. Row no_king is
// empty, and each row has all eight codes of the word's piece field.
template <Colour A>
inline constexpr auto check_reach = [] {
    std::array<std::array<U64, 8>, no_king + 1> t{};
    for (unsigned k = 0; k < 64; ++k) {
        t[k][pawn] = pawn_attackers<A>[k];
        t[k][knight] = knight_attacks[k];
        t[k][bishop] = diagonal_lines[k];
        t[k][rook] = straight_lines[k];
        t[k][queen] = diagonal_lines[k] | straight_lines[k];
        t[k][king] = king_attacks[k];
    }
    return t;
}();
static_assert(check_reach<white>[a1][queen] == (check_reach<white>[a1][rook] | check_reach<white>[a1][bishop]));

// Can m, a move of colour A just made, have put the enemy king in check, as king_in_check
// would find? Asked only where that king, the lowest of its side, was not attacked before the
// move (so the move did not take it). The move changes the occupancy only on the square it
// left, so only the moved piece from its new square, or a slider of A whose line to the king
// ran through the square left, can attack the king now. A false answer is exact; a true one
// asks for the full test, as do castling, en passant and promotions, which change more.
template <Colour A>
inline bool may_give_check(const Bitboard& b, Move m) {
    if (move_type(m) > capture_move) return true;
    const unsigned k = king_square_of<opponent<A>>(b);
    const auto& reach = check_reach<A>[k];
    if (stored_set_holds(reach[piece(m)], to(m))) return true;
    const unsigned f = from(m);
    const U64* own = pieces_of<A>(b);
    if (stored_set_holds(reach[rook], f) && ((own[rook] | own[queen]) & reach[rook])) return true;
    return stored_set_holds(reach[bishop], f) && ((own[bishop] | own[queen]) & reach[bishop]);
}

inline U8 white_king_in_check(const Bitboard& b) { return king_in_check<white>(b); }
inline U8 black_king_in_check(const Bitboard& b) { return king_in_check<black>(b); }

// Castling-square tests: squares on files c..g of the first or eighth rank.
inline U8 square_attacked_by_black(const U8& square, const Bitboard& b) { return attacker_of<black>(square, b); }
inline U8 square_attacked_by_white(const U8& square, const Bitboard& b) { return attacker_of<white>(square, b); }

// Check extension: when the king of K is attacked, the flag becomes 1 and the depth grows by one.
template <Colour K>
inline void check_extension(U8 depth, U8& extended_depth, U8& in_check, const Bitboard& b) {
    if (king_in_check<K>(b)) {
        in_check = 1;
        extended_depth = static_cast<U8>(depth + 1);
    } else {
        in_check = 0;
    }
}

void black_check_extension(U8 depth, U8& extended_depth, U8& in_check);
void white_check_extension(U8 depth, U8& extended_depth, U8& in_check, const Bitboard& b);

} // namespace vorun
