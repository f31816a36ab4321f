// The search driver: iterations of growing depth over one root list, and the root searches.
#pragma once

#include "board/bitboard.h"
#include "board/move.h"
#include "search/pv.h"

namespace vorun {

constexpr int max_iteration_depth = 50;
constexpr U8 no_depth = 255; // Go_params depth and movestogo when the go line names none

struct Go_params {
    double wtime;        // seconds; -1 when not given
    double btime;
    double winc;
    double binc;
    U8 depth;            // 255 when not given
    double movetime;     // seconds; -1 when not given
    U8 movestogo;        // 255 when not given
    U8 infinite;
};

struct Root_best {
    U64 root_nodes; // legal root moves searched in this iteration
    U8 best_from;
    U8 best_to;
};

extern Go_params go_params;
extern Root_best root_best;
extern Move_list root_list;

// Searches the position on the board and writes the reports and the bestmove line.
void iterative_deepening(Go_params& params, U8 depth_limit, double time_budget);

// Root searches of one iteration; each returns the iteration's score, white's point of view.
int root_search_white(Root_best& best, int alpha, int beta, U8 depth);
int root_search_black(Root_best& best, int alpha, int beta, U8 depth);

} // namespace vorun
