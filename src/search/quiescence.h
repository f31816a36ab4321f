// Quiescence search: stand pat or try captures and promotions, until nothing improves.
#pragma once

#include "board/bitboard.h"
#include "eval/evaluate.h"
#include "search/pv.h"

namespace vorun {

int quiescence_white(int alpha, int beta, U8 ply, U8 pv);
int quiescence_black(int alpha, int beta, U8 ply, U8 pv);

// The node from step 2 on, for a stand-pat value that does not end it; one body for nodes on
// the principal variation and one for the others, which keep no line.
template <Colour C, bool PV>
int quiescence_captures(int alpha, int beta, unsigned ply, int stand_pat);

// Steps 1 and 2, compiled into each caller: most nodes end on their stand-pat value.
template <Colour C>
[[gnu::always_inline]] inline int quiescence(int alpha, int beta, unsigned ply, unsigned pv) {
    const Bitboard& b = bitboard;

    // Step 1. Stand-pat value: the full static score.
    const int stand_pat = b.value_white_material - b.value_black_material + evaluate();

    // No per-ply storage lies beyond the last ply: the line ends here.
    if (ply >= max_ply) {
        if (pv) take_path_as_best(stand_pat, ply);
        return stand_pat;
    }

    // Step 2. Stand pat, fail-soft.
    if (C == white ? stand_pat > alpha && stand_pat >= beta : stand_pat < beta && stand_pat <= alpha) return stand_pat;
    return pv ? quiescence_captures<C, true>(alpha, beta, ply, stand_pat)
              : quiescence_captures<C, false>(alpha, beta, ply, stand_pat);
}

} // namespace vorun
