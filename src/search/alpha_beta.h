// The full-width search below the root: fail-soft principal-variation search, white
// maximising and black minimising, with the horizon given as a ply.
#pragma once

#include "board/bitboard.h"
#include "board/move.h"

namespace vorun {

template <Colour C>
int alpha_beta(int alpha, int beta, U8 depth, U8 ply, int last_move_type, U8 pv, U8 in_check, U8 null_done);

template <Colour C>
int null_move(int alpha, int beta, U8 depth, U8 ply, int last_move_type, U8 pv, U8 in_check, U8 null_done,
              U8 child_ply, U64 key);

int alpha_beta_white(int alpha, int beta, U8 depth, U8 ply, int last_move_type, U8 pv, U8 in_check, U8 null_done);
int alpha_beta_black(int alpha, int beta, U8 depth, U8 ply, int last_move_type, U8 pv, U8 in_check, U8 null_done);
int null_move_white(int alpha, int beta, U8 depth, U8 ply, int last_move_type, U8 pv, U8 in_check, U8 null_done,
                    U8 child_ply, U64 key);
int null_move_black(int alpha, int beta, U8 depth, U8 ply, int last_move_type, U8 pv, U8 in_check, U8 null_done,
                    U8 child_ply, U64 key);

extern Move_list alpha_beta_lists[];

} // namespace vorun
