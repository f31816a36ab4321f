// Quiescence search: stand pat or try captures and promotions, until nothing improves.
#pragma once

#include "board/bitboard.h"

namespace vorun {

int quiescence_white(int alpha, int beta, U8 ply, U8 pv);
int quiescence_black(int alpha, int beta, U8 ply, U8 pv);

template <Colour C> int quiescence(int alpha, int beta, U8 ply, U8 pv);

} // namespace vorun
