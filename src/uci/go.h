// The go command: keywords to a depth limit and a time budget, then the search.
#pragma once

#include <string_view>

#include "board/bitboard.h"

namespace vorun {

struct Search_limits {
    U8 depth_limit;
    double time_budget; // seconds; -1 for none
};

// Reads the keywords of a go line into go_params; false when the line names no limit at all.
bool parse_go(std::string_view line);

// Limits from go_params, the side to move and the number of moves played.
Search_limits choose_limits(U8 colour_to_move, unsigned moves_played);

void go_command(std::string_view line);

} // namespace vorun
