// Move ordering: the exchange sort of the capture block and killer moves.
#pragma once

#include "board/bitboard.h"
#include "board/move.h"

namespace vorun {

using Killer_table = Move[2][ply_slots]; // [0] first killer, [1] second, by ply
extern Killer_table killer;

// One outer step of the descending exchange sort over entries i..n-1: the entry that belongs at
// `i` is returned with its value, the others exchanged behind it as the full sort would leave
// them; entry `i` itself is not written. Done as each move is needed, the order is exactly the
// full sort's.
inline Move take_best_capture(Move_list& list, unsigned i, unsigned n, int& value) {
    Move best_move = list.move[i];
    int best_value = list.sort_value[i];
    for (unsigned j = i + 1; j < n; ++j)
        if (best_value < list.sort_value[j]) {
            const Move m = list.move[j];
            const int v = list.sort_value[j];
            list.move[j] = best_move;
            list.sort_value[j] = best_value;
            best_move = m;
            best_value = v;
        }
    value = best_value;
    return best_move;
}

// The step for a list read again later: entry `i` is written back.
inline void select_capture(Move_list& list, unsigned i) {
    int value;
    list.move[i] = take_best_capture(list, i, list.capture_count, value);
    list.sort_value[i] = value;
}

// The step for a reader that walks the block once and never reads the prefix again.
inline Move next_capture(Move_list& list, unsigned i, unsigned n) {
    int unused_value;
    return take_best_capture(list, i, n, unused_value);
}

// Descending exchange sort of the capture block; its treatment of equal values is part of the order.
inline void sort_captures(Move_list& list) {
    for (unsigned i = 0; i < list.capture_count; ++i) select_capture(list, i);
}

// Moves the ply's killers to `start` and `start + 1` when the list holds them there or later.
inline void insert_killers(const Killer_table& killers, Move_list& list, U8 ply, U8 start) {
    const unsigned count = list.count;
    if (const Move k1 = killers[0][ply]; k1 != 0)
        for (unsigned j = start; j < count; ++j)
            if (list.move[j] == k1) {
                lift_entry(list, j, start);
                break;
            }
    if (const Move k2 = killers[1][ply]; k2 != 0)
        for (unsigned j = start + 1u; j < count; ++j)
            if (list.move[j] == k2) {
                lift_entry(list, j, start + 1u);
                break;
            }
}

// Records m as the first killer of the ply, the old first becoming second.
inline void record_killer(Killer_table& killers, Move m, U8 ply) {
    if (killers[0][ply] != m) {
        killers[1][ply] = killers[0][ply];
        killers[0][ply] = m;
    }
}
inline void update_killers(Killer_table& killers, U8 index, const Move_list& list, U8 ply) {
    record_killer(killers, list.move[index], ply);
}

} // namespace vorun
