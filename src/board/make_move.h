// Make and unmake of one move word on the position record, written once for both colours.
#pragma once

#include <cstddef>
#include <cstring>
#include <type_traits>

#include "board/bitboard.h"
#include "board/colour.h"
#include "board/move.h"
#include "board/square_sets.h"
#include "board/square_values.h"
#include "board/tables.h"

namespace vorun {

// Whether make and unmake keep the evaluation's sums: perft, which never evaluates, leaves them.
enum class Eval_sums { kept, left };

template <Eval_sums S>
inline void toggle_files(Bitboard& b, U64 by_file) {
    if constexpr (S == Eval_sums::kept) toggle_files_occupied(b, by_file);
}

template <Eval_sums S>
inline void add_minor_squares(Bitboard& b, int gain) {
    if constexpr (S == Eval_sums::kept) b.minor_square_sum = static_cast<std::int16_t>(b.minor_square_sum + gain);
}

template <Colour C, Eval_sums S>
inline void move_king_square(Bitboard& b, unsigned square) {
    if constexpr (S == Eval_sums::kept) king_square_of<C>(b) = static_cast<U8>(square);
}

// Setup allows a side several kings, and the kept square is the lowest one's: after a king
// moved or was taken it is found again from the side's king set, which the move has updated.
template <Colour C, Eval_sums S>
inline void find_king_square(Bitboard& b) {
    if constexpr (S == Eval_sums::kept) {
        const U64 kings = pieces_of<C>(b)[king];
        king_square_of<C>(b) = static_cast<U8>(kings ? bit_scan_forward(kings) : no_king);
    }
}

namespace make_detail {

// The record keeps the fields of an undo entry in the entry's order, so one block copy saves or
// restores them all.
#define VORUN_SAME_PLACE(field) \
    (offsetof(Bitboard, field) - offsetof(Bitboard, colour_move) == offsetof(Undo_state, field))
static_assert(VORUN_SAME_PLACE(taking_passage_yes) && VORUN_SAME_PLACE(taking_passage_x) &&
              VORUN_SAME_PLACE(taking_passage_y) && VORUN_SAME_PLACE(castling_Q) && VORUN_SAME_PLACE(castling_K) &&
              VORUN_SAME_PLACE(castling_q) && VORUN_SAME_PLACE(castling_k) && VORUN_SAME_PLACE(minor_square_sum) &&
              VORUN_SAME_PLACE(white_king_square) && VORUN_SAME_PLACE(black_king_square) &&
              VORUN_SAME_PLACE(value_white_material) && VORUN_SAME_PLACE(value_black_material) &&
              offsetof(Undo_state, value_black_material) + 2 == sizeof(Undo_state));
#undef VORUN_SAME_PLACE

// Position setup does not limit how many pieces a side has: a minor piece on every square, each
// at the table's largest value, still keeps the minor sum within its 16 bits.
static_assert([] {
    for (const auto& by_type : minor_square_value)
        for (const auto& by_square : by_type)
            for (const int v : by_square)
                if (64 * (v < 0 ? -v : v) > 32767) return false;
    return true;
}());

inline unsigned char* undo_fields(Bitboard& b) {
    return reinterpret_cast<unsigned char*>(&b) + offsetof(Bitboard, colour_move);
}

// A piece type read from a names array, as make and unmake hold it: the search's vorun64 as a
// full word, which spares the compiler a zero-extension at each use; vorun32 and plain perft as a
// byte (vorun32 has no registers to spare for the wider copies, and perft was not faster).
template <Eval_sums S>
using Piece_code = std::conditional_t<wide_registers && S == Eval_sums::kept, unsigned, U8>;

// Moves the piece of C on f to the empty square t; returns its type.
template <Colour C, Eval_sums S = Eval_sums::kept>
inline Piece_code<S> shift_piece(Bitboard& b, unsigned f, unsigned t) {
    U8* names = names_of<C>(b);
    const Piece_code<S> p = names[f];
    const U64 path = square_bit[f] | square_bit[t];
    occupancy_of<C>(b) ^= path;
    pieces_of<C>(b)[p] ^= path;
    names[t] = static_cast<U8>(p);
    names[f] = 0;
    return p;
}

// Takes the enemy piece off square; returns its type. Its minor square value is the caller's,
// which adds it with the mover's. Unmake's copy of the undo entry gives the material back.
template <Colour C, Eval_sums S = Eval_sums::kept>
inline Piece_code<S> remove_enemy(Bitboard& b, unsigned square) {
    constexpr Colour O = opponent<C>;
    U8* names = names_of<O>(b);
    const Piece_code<S> q = names[square];
    occupancy_of<O>(b) ^= square_bit[square];
    pieces_of<O>(b)[q] ^= square_bit[square];
    material_of<O>(b) = static_cast<U16>(material_of<O>(b) - piece_value[q]);
    names[square] = 0;
    return q;
}

// What moving a piece of type p of C from f to t adds to minor_square_sum.
template <Colour C>
inline int minor_square_gain(unsigned p, unsigned f, unsigned t) {
    return minor_square_value[C][p][t] - minor_square_value[C][p][f];
}

template <Colour C>
inline void restore_enemy(Bitboard& b, unsigned square, unsigned type) {
    constexpr Colour O = opponent<C>;
    names_of<O>(b)[square] = static_cast<U8>(type);
    occupancy_of<O>(b) ^= square_bit[square];
    pieces_of<O>(b)[type] ^= square_bit[square];
}

// The moving side's own rights: a king move loses both, a rook leaving its corner one. A king
// move also takes the kept king square along.
template <Colour C, Eval_sums S>
inline void mover_loses_rights(Bitboard& b, unsigned moved, unsigned f) {
    using Queen_side = Castling<C, Wing::queen_side>;
    using King_side = Castling<C, Wing::king_side>;
    if (moved == king) {
        find_king_square<C, S>(b);
        Queen_side::right(b) = 0;
        King_side::right(b) = 0;
    } else if (moved == rook) {
        if (f == Queen_side::rook_from) Queen_side::right(b) = 0;
        else if (f == King_side::rook_from) King_side::right(b) = 0;
    }
}

// A rook taken on its corner takes its side's right with it, a king taken the kept king square.
// The words come from the generator, which names the piece the board holds; the quiescence
// search, which never makes a king capture, then drops the king's test.
template <Colour C, Eval_sums S>
inline void enemy_loses_rights(Bitboard& b, unsigned taken, unsigned t) {
    constexpr Colour O = opponent<C>;
    using Queen_side = Castling<O, Wing::queen_side>;
    using King_side = Castling<O, Wing::king_side>;
    if (taken == king) [[unlikely]] find_king_square<O, S>(b);
    if (taken != rook) return;
    if (t == Queen_side::rook_from) Queen_side::right(b) = 0;
    else if (t == King_side::rook_from) King_side::right(b) = 0;
}

template <Colour C, Eval_sums S = Eval_sums::kept>
inline void promote(Bitboard& b, unsigned f, unsigned t, unsigned new_type) {
    U8* names = names_of<C>(b);
    occupancy_of<C>(b) ^= square_bit[f];
    pieces_of<C>(b)[pawn] ^= square_bit[f];
    names[t] = static_cast<U8>(new_type);
    names[f] = 0;
    occupancy_of<C>(b) ^= square_bit[t];
    pieces_of<C>(b)[new_type] ^= square_bit[t];
    material_of<C>(b) = static_cast<U16>(material_of<C>(b) + piece_value[new_type] - piece_value[pawn]);
    add_minor_squares<S>(b, minor_square_value[C][new_type][t] - minor_square_value[C][pawn][f]);
}

template <Colour C>
inline void unpromote(Bitboard& b, unsigned f, unsigned t) {
    U8* names = names_of<C>(b);
    const U8 q = names[t];
    occupancy_of<C>(b) ^= square_bit[t];
    pieces_of<C>(b)[q] ^= square_bit[t];
    names[f] = pawn;
    names[t] = 0;
    occupancy_of<C>(b) ^= square_bit[f];
    pieces_of<C>(b)[pawn] ^= square_bit[f];
}

// Castling moves the king and the rook and gives up both rights of the side. A side keeps a
// right only with a single king, so the king's new square is the kept one. The king's squares
// come from the move word, as they always have.
template <Colour C, Wing W, Eval_sums S = Eval_sums::kept>
inline void castle(Bitboard& b, unsigned king_from, unsigned king_to) {
    using K = Castling<C, W>;
    shift_piece<C>(b, king_from, king_to);
    shift_piece<C>(b, K::rook_from, K::rook_to);
    move_king_square<C, S>(b, king_to);
    toggle_files<S>(b, square_bit_by_file[king_from] ^ square_bit_by_file[king_to] ^ square_bit_by_file[K::rook_from] ^
                           square_bit_by_file[K::rook_to]);
    Castling<C, Wing::queen_side>::right(b) = 0;
    Castling<C, Wing::king_side>::right(b) = 0;
}

// The rights come back with the rest of the saved entry.
template <Colour C, Wing W, Eval_sums S = Eval_sums::kept>
inline void uncastle(Bitboard& b, unsigned king_from, unsigned king_to) {
    using K = Castling<C, W>;
    shift_piece<C>(b, king_to, king_from);
    shift_piece<C>(b, K::rook_to, K::rook_from);
    toggle_files<S>(b, square_bit_by_file[king_from] ^ square_bit_by_file[king_to] ^ square_bit_by_file[K::rook_from] ^
                           square_bit_by_file[K::rook_to]);
}

} // namespace make_detail

// Castling, en passant and promotions: rare, so kept out of the quiet and capture path.
template <Colour C, Eval_sums S = Eval_sums::kept>
void make_rare_move(Bitboard& b, Move m) {
    using namespace make_detail;
    constexpr int forward = Side<C>::forward;
    const unsigned f = from(m), t = to(m), type = move_type(m);
    switch (type) {
    case castle_queen_side: castle<C, Wing::queen_side, S>(b, f, t); break;
    case castle_king_side: castle<C, Wing::king_side, S>(b, f, t); break;
    case en_passant_move: {
        shift_piece<C>(b, f, t);
        const unsigned victim = t - forward;
        U8* enemy_names = names_of<opponent<C>>(b);
        occupancy_of<opponent<C>>(b) ^= square_bit[victim];
        pieces_of<opponent<C>>(b)[enemy_names[victim]] ^= square_bit[victim];
        toggle_files<S>(b, square_bit_by_file[f] ^ square_bit_by_file[t] ^ square_bit_by_file[victim]);
        material_of<opponent<C>>(b) = static_cast<U16>(material_of<opponent<C>>(b) - piece_value[pawn]);
        add_minor_squares<S>(b, -minor_square_value[opponent<C>][pawn][victim]);
        enemy_names[victim] = 0;
        break;
    }
    case promote_knight: case promote_bishop: case promote_rook: case promote_queen:
        promote<C, S>(b, f, t, type - 10);
        toggle_files<S>(b, square_bit_by_file[f] ^ square_bit_by_file[t]);
        break;
    case capture_promote_knight: case capture_promote_bishop: case capture_promote_rook: case capture_promote_queen:
        add_minor_squares<S>(b, -minor_square_value[opponent<C>][remove_enemy<C>(b, t)][t]);
        promote<C, S>(b, f, t, type - 20);
        toggle_files<S>(b, square_bit_by_file[f]);
        enemy_loses_rights<C, S>(b, captured(m), t);
        break;
    default: break;
    }
}

template <Colour C, Eval_sums S = Eval_sums::kept>
void unmake_rare_move(Bitboard& b, Move m) {
    using namespace make_detail;
    constexpr int forward = Side<C>::forward;
    const unsigned f = from(m), t = to(m), type = move_type(m), c = captured(m);
    switch (type) {
    case castle_queen_side: uncastle<C, Wing::queen_side, S>(b, f, t); break;
    case castle_king_side: uncastle<C, Wing::king_side, S>(b, f, t); break;
    case en_passant_move: {
        shift_piece<C>(b, t, f);
        const unsigned victim = t - forward;
        names_of<opponent<C>>(b)[victim] = static_cast<U8>(c);
        occupancy_of<opponent<C>>(b) ^= square_bit[victim];
        pieces_of<opponent<C>>(b)[c] ^= square_bit[victim];
        toggle_files<S>(b, square_bit_by_file[f] ^ square_bit_by_file[t] ^ square_bit_by_file[victim]);
        break;
    }
    case promote_knight: case promote_bishop: case promote_rook: case promote_queen:
        unpromote<C>(b, f, t);
        toggle_files<S>(b, square_bit_by_file[f] ^ square_bit_by_file[t]);
        break;
    case capture_promote_knight: case capture_promote_bishop: case capture_promote_rook: case capture_promote_queen:
        unpromote<C>(b, f, t);
        restore_enemy<C>(b, t, c);
        toggle_files<S>(b, square_bit_by_file[f]);
        break;
    default: break;
    }
}

namespace make_detail {

template <Colour C, Eval_sums S>
[[gnu::always_inline]] inline void make_quiet(Bitboard& b, unsigned f, unsigned t) {
    constexpr int forward = Side<C>::forward;
    const Piece_code<S> moved = shift_piece<C, S>(b, f, t);
    b.all_piece ^= square_bit[f] | square_bit[t];
    toggle_files<S>(b, square_bit_by_file[f] ^ square_bit_by_file[t]);
    add_minor_squares<S>(b, minor_square_gain<C>(moved, f, t));
    if (moved == pawn && static_cast<int>(t) - static_cast<int>(f) == 2 * forward) {
        b.taking_passage_yes = 1;
        b.taking_passage_x = static_cast<U8>((f + forward) & 7);
        b.taking_passage_y = static_cast<U8>((f + forward) >> 3);
    } else {
        mover_loses_rights<C, S>(b, moved, f);
    }
}

template <Colour C, Eval_sums S>
[[gnu::always_inline]] inline void make_capture(Bitboard& b, Move m, unsigned f, unsigned t) {
    const Piece_code<S> taken = remove_enemy<C, S>(b, t);
    const Piece_code<S> moved = shift_piece<C, S>(b, f, t);
    // The taken piece's square stays occupied.
    b.all_piece ^= square_bit[f];
    toggle_files<S>(b, square_bit_by_file[f]);
    add_minor_squares<S>(b, minor_square_gain<C>(moved, f, t) - minor_square_value[opponent<C>][taken][t]);
    mover_loses_rights<C, S>(b, moved, f);
    enemy_loses_rights<C, S>(b, captured(m), t);
}

template <Colour C, Eval_sums S>
[[gnu::always_inline]] inline void unmake_quiet(Bitboard& b, unsigned f, unsigned t) {
    shift_piece<C, S>(b, t, f);
    b.all_piece ^= square_bit[f] | square_bit[t];
    toggle_files<S>(b, square_bit_by_file[f] ^ square_bit_by_file[t]);
}

template <Colour C, Eval_sums S>
[[gnu::always_inline]] inline void unmake_capture(Bitboard& b, Move m, unsigned f, unsigned t) {
    shift_piece<C, S>(b, t, f);
    restore_enemy<C>(b, t, captured(m));
    b.all_piece ^= square_bit[f];
    toggle_files<S>(b, square_bit_by_file[f]);
}

// The search makes more captures than quiet moves (the quiescence search little else), perft
// more quiet moves: each tests its more common type first.
template <Eval_sums S>
constexpr bool captures_first = S == Eval_sums::kept;

// Runs the step for the move's type, testing the types in the order above; after a rare move
// the whole occupancy is formed again from both sides'.
template <Eval_sums S, class Capture, class Quiet, class Rare>
[[gnu::always_inline]] inline void by_move_type(Bitboard& b, unsigned type, Capture&& capture, Quiet&& quiet,
                                                Rare&& rare) {
    if (captures_first<S> && type == capture_move) {
        capture();
    } else if (type == quiet_move) {
        quiet();
    } else if (!captures_first<S> && type == capture_move) {
        capture();
    } else {
        rare();
        b.all_piece = b.all_white_piece | b.all_black_piece;
    }
}

} // namespace make_detail

template <Colour C, Eval_sums S = Eval_sums::kept>
[[gnu::always_inline]] inline void make_move(Bitboard& b, U8 index, U8 ply, const Move* moves) {
    using namespace make_detail;
    Undo_state& e = b.undo_state[ply];
    std::memcpy(&e, undo_fields(b), sizeof e);
    b.colour_move = opponent<C>;
    b.taking_passage_yes = 0;

    const Move m = moves[index];
    const unsigned f = from(m), t = to(m), type = move_type(m);
    // Each step is compiled into the node: a call would cost the 32-bit build its registers.
    by_move_type<S>(
        b, type, [&]() VORUN_LAMBDA_INLINE { make_capture<C, S>(b, m, f, t); },
        [&]() VORUN_LAMBDA_INLINE { make_quiet<C, S>(b, f, t); },
        [&]() VORUN_LAMBDA_INLINE { make_rare_move<C, S>(b, m); });
}

template <Colour C, Eval_sums S = Eval_sums::kept>
[[gnu::always_inline]] inline void unmake_move(Bitboard& b, U8 index, U8 ply, const Move* moves) {
    using namespace make_detail;
    // The side to move, the rights, en passant, material and the evaluation's sums and king
    // squares all come back with the saved entry.
    std::memcpy(undo_fields(b), &b.undo_state[ply], sizeof(Undo_state));

    const Move m = moves[index];
    const unsigned f = from(m), t = to(m), type = move_type(m);
    by_move_type<S>(
        b, type, [&]() VORUN_LAMBDA_INLINE { unmake_capture<C, S>(b, m, f, t); },
        [&]() VORUN_LAMBDA_INLINE { unmake_quiet<C, S>(b, f, t); },
        [&]() VORUN_LAMBDA_INLINE { unmake_rare_move<C, S>(b, m); });
}

inline void make_move_white(Bitboard& b, U8 index, U8 ply, const Move* moves) { make_move<white>(b, index, ply, moves); }
inline void make_move_black(Bitboard& b, U8 index, U8 ply, const Move* moves) { make_move<black>(b, index, ply, moves); }
inline void unmake_move_white(Bitboard& b, U8 index, U8 ply, const Move* moves) { unmake_move<white>(b, index, ply, moves); }
inline void unmake_move_black(Bitboard& b, U8 index, U8 ply, const Move* moves) { unmake_move<black>(b, index, ply, moves); }

} // namespace vorun
