// Move ordering: the exchange sort of the capture block and killer moves.
#pragma once

#include "board/bitboard.h"
#include "board/move.h"

namespace vorun {

using Killer_table = Move[2][ply_slots]; // [0] first killer, [1] second, by ply
extern Killer_table killer;

// One outer step of the descending exchange sort: brings the entry that belongs at `i` there.
// Done step by step as each move is needed, the prefix reads exactly as after the full sort.
inline void select_capture(Move_list& list, unsigned i) {
    const unsigned n = list.capture_count;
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
    list.move[i] = best_move;
    list.sort_value[i] = best_value;
}

// The same step for a reader that walks the block once: the entry at `i` is returned and not
// written back, as nothing reads the prefix again.
inline Move next_capture(Move_list& list, unsigned i, unsigned n) {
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
    return best_move;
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
