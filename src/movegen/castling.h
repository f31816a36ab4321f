// The castling rule, shared by the quiet generator and the one-word test of a stored move.
#pragma once

#include "board/attacks.h"
#include "board/colour.h"

namespace vorun {

// May side C castle on wing W here? The right, empty squares between king and rook, and no
// attack on the king's square, the square it crosses or the square it reaches. The rights are
// kept only while king and rook stand on their squares, so these are not looked at.
template <Colour C, Wing W>
inline bool castling_allowed(const Bitboard& b) {
    using K = Castling<C, W>;
    return K::right(b) && !(b.all_piece & K::between) && !attacker_of<opponent<C>>(K::safe[0], b) &&
           !attacker_of<opponent<C>>(K::safe[1], b) && !attacker_of<opponent<C>>(K::safe[2], b);
}

} // namespace vorun
