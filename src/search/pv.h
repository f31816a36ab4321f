// Principal variation lines: the path being searched and the best line last completed.
#pragma once

#include "board/bitboard.h"
#include "board/move.h"

namespace vorun {

struct PV_line {
    Move moves[ply_slots]; // index 0 is the root move
    int score_move;        // white's point of view
    U8 count;              // valid entries
};

struct PV_store {
    PV_line current_line; // moves[p]: the move being searched at ply p
    PV_line best_line;    // the best line most recently published
};

extern PV_store pv_store;

inline void set_current_move(U8 index, U8 ply, const Move_list& list) {
    pv_store.current_line.moves[ply] = list.move[index];
}

// Publishes the path from the root to this node as the best line.
inline void take_path_as_best(int score, U8 ply) {
    for (U8 i = 0; i < ply; ++i) pv_store.best_line.moves[i] = pv_store.current_line.moves[i];
    pv_store.best_line.score_move = score;
    pv_store.best_line.count = ply;
}

inline void copy_line(PV_line& destination, const PV_line& source) {
    for (U8 i = 0; i < source.count; ++i) destination.moves[i] = source.moves[i];
    destination.score_move = source.score_move;
    destination.count = source.count;
}

inline void copy_best_line_out(PV_line& destination) { copy_line(destination, pv_store.best_line); }
inline void copy_best_line_in(const PV_line& source) { copy_line(pv_store.best_line, source); }

} // namespace vorun
