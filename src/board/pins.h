// Squares between two squares; the pieces pinned to their king, the only pieces besides the
// king whose moves can leave their own king attacked when it is not in check; and in check, the
// squares a move other than the king's must reach.
#pragma once

#include <array>

#include "board/attacks.h"
#include "board/bitboard.h"
#include "board/colour.h"
#include "board/square_sets.h"
#include "board/tables.h"

namespace vorun {

namespace pins_detail {

// Squares strictly between two squares on one straight or diagonal line; empty otherwise.
constexpr std::array<std::array<U64, 64>, 64> between_table() {
    std::array<std::array<U64, 64>, 64> t{};
    constexpr int steps[8][2] = {{0, 1}, {-1, 0}, {0, -1}, {1, 0}, {1, 1}, {-1, 1}, {-1, -1}, {1, -1}};
    for (int s = 0; s < 64; ++s)
        for (const auto& step : steps) {
            U64 path = 0;
            for (int f = s % 8 + step[0], r = s / 8 + step[1]; table_rules::on_board(f, r);
                 f += step[0], r += step[1]) {
                t[s][f + 8 * r] = path;
                path |= U64{1} << (f + 8 * r);
            }
        }
    return t;
}

} // namespace pins_detail

inline constexpr std::array<std::array<U64, 64>, 64> between = pins_detail::between_table();
static_assert(between[a1][h8] == 0x0040201008040200ull && between[a1][a8] == 0x0001010101010100ull &&
              between[a1][b1] == 0 && between[a1][10] == 0 && between[h1][a8] == 0x0002040810204000ull);

// Pieces of colour K that stand alone between K's king (the one the check test looks at) and
// an enemy slider that moves along that line.
template <Colour K>
inline U64 pinned_pieces(const Bitboard& b) {
    const U64 kings = pieces_of<K>(b)[king];
    if (!kings) return 0;
    const unsigned k = bit_scan_forward(kings);
    const U64* enemy = pieces_of<opponent<K>>(b);
    const U64 snipers =
        ((enemy[rook] | enemy[queen]) & straight_lines[k]) | ((enemy[bishop] | enemy[queen]) & diagonal_lines[k]);
    U64 pinned = 0;
    for (U64 set = snipers; set; set &= set - 1) {
        const U64 blockers = between[k][bit_scan_forward(set)] & b.all_piece;
        if (blockers && !(blockers & (blockers - 1))) pinned |= blockers;
    }
    return pinned & occupancy_of<K>(b);
}

// Every piece of colour A that attacks the square, as attacker_of finds them one by one.
template <Colour A>
inline U64 attackers_of(unsigned square, const Bitboard& b) {
    const U64* p = pieces_of<A>(b);
    return (rook_attacks(square, b.all_piece) & (p[rook] | p[queen])) |
           (bishop_attacks(square, b.all_piece) & (p[bishop] | p[queen])) | (knight_attacks[square] & p[knight]) |
           (king_attacks[square] & p[king]) | (pawn_attackers<A>[square] & p[pawn]);
}

// With K's king (the one the check test looks at) attacked, a move that is not a king's and not
// en passant leaves it attacked unless it lands on these squares: the attacker's or one between
// it and the king. The move adds no other blocker and takes no other piece, and the square it
// leaves only opens lines. Against two attackers no such move helps. Every square when the king
// is not attacked.
template <Colour K>
inline U64 check_evasion_squares(const Bitboard& b) {
    const U64 kings = pieces_of<K>(b)[king];
    if (!kings) return ~U64{0};
    const unsigned k = bit_scan_forward(kings);
    const U64 checkers = attackers_of<opponent<K>>(k, b);
    if (!checkers) return ~U64{0};
    if (checkers & (checkers - 1)) return 0;
    return checkers | between[k][bit_scan_forward(checkers)];
}

} // namespace vorun
