// Position setup: a FEN text (or the start position) and the moves listed after "moves".
#pragma once

#include <string_view>

#include "board/bitboard.h"

namespace vorun {

inline constexpr std::string_view START_FEN =
    "position fen rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1 ";

void position_command(std::string_view line);

// Applies one move text to the board; false (with the warning written) when nothing matches.
bool apply_move_text(std::string_view coordinates, char promotion_letter, bool has_promotion);

} // namespace vorun
