// Every line the search writes for the host.
#pragma once

#include "board/bitboard.h"
#include "board/move.h"
#include "search/pv.h"

namespace vorun {

extern int last_info_score; // score and depth of the last per-move line written in full
extern U8 last_info_depth;

void report_current_move(Move move, unsigned move_number, unsigned depth);

// After a root move: the best line so far, or only an empty line when the score is unchanged.
void report_root_move(U8 white_root, const PV_line& line, U64 root_nodes, U8 depth, int score);

// After an iteration; returns true when the shown score is a mate.
bool report_iteration(U8 white_to_move, int score, U64 node_total, double seconds, U64 node_figure,
                      const PV_line& line, U8 depth);

// "bestmove" with the move, or the null move "0000" when `move` is 0.
void report_best_move(Move move);

} // namespace vorun
