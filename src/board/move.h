// The 32-bit move word and the fixed-size move list.
#pragma once

#include "board/bitboard.h"

namespace vorun {

//  bit 31    27 26  24 23    18 17    12 11     6 5      0
//     | zero  | piece | to     | from   | type   |captured|
using Move = U32;

// Move type codes; a promotion is 10 + new piece, a capturing promotion 20 + new piece.
enum Move_type : U8 {
    quiet_move = 1,
    capture_move = 2,
    castle_queen_side = 3,
    castle_king_side = 4,
    en_passant_move = 5,
    promote_knight = 12, promote_bishop = 13, promote_rook = 14, promote_queen = 15,
    capture_promote_knight = 22, capture_promote_bishop = 23, capture_promote_rook = 24, capture_promote_queen = 25,
};

constexpr Move make_move_word(unsigned captured, unsigned type, unsigned from, unsigned to, unsigned piece) {
    return captured | type << 6 | from << 12 | to << 18 | piece << 24;
}
constexpr unsigned captured(Move m) { return m & 63; }
constexpr unsigned move_type(Move m) { return (m >> 6) & 63; }
constexpr unsigned from(Move m) { return (m >> 12) & 63; }
constexpr unsigned to(Move m) { return (m >> 18) & 63; }
constexpr unsigned piece(Move m) { return (m >> 24) & 7; }

static_assert(make_move_word(0, castle_king_side, e1, g1, king) == (6u << 24 | 6u << 18 | 4u << 12 | 4u << 6));

constexpr int move_list_capacity = 256;
constexpr unsigned move_list_limit = 255; // moves a list holds, slots 0..254: its counters are bytes

struct Move_list {
    Move move[move_list_capacity];
    int sort_value[move_list_capacity];
    U8 capture_count; // entries written by the capture generator, which stand first
    U8 count;         // all valid entries
};

// Takes the entry at `index` out and puts it at `place`, shifting the ones between up by one.
inline void lift_entry(Move_list& list, unsigned index, unsigned place) {
    const Move m = list.move[index];
    const int v = list.sort_value[index];
    for (unsigned k = index; k > place; --k) {
        list.move[k] = list.move[k - 1];
        list.sort_value[k] = list.sort_value[k - 1];
    }
    list.move[place] = m;
    list.sort_value[place] = v;
}

// Moves `move` to index 0 if the list holds it: found = 2; otherwise found = 1.
inline void move_to_front(Move_list& list, Move move, U8& found) {
    const unsigned count = list.count;
    for (unsigned j = 0; j < count; ++j)
        if (list.move[j] == move) {
            lift_entry(list, j, 0);
            found = 2;
            return;
        }
    found = 1;
}

} // namespace vorun
