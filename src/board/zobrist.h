// Zobrist keys: the random piece keys, the fixed keys, full and incremental key computation,
// and the key histories of the game and of the search path.
#pragma once

#include <cstring>

#include "board/bitboard.h"
#include "board/colour.h"
#include "board/move.h"
#include "board/random.h"

namespace vorun {

constexpr U64 side_key = 0x7c0228dd624ec390ull;
constexpr U64 castling_K_key = 0xb3598055ce64a656ull;
constexpr U64 castling_Q_key = 0x12a8f886af9418c2ull;
constexpr U64 castling_k_key = 0x1877b67e57a764d5ull;
constexpr U64 castling_q_key = 0xd4490ad346f14431ull;
constexpr U64 passage_key = 0xa3853b80f17f58eeull;
constexpr U64 passage_x_key = 0x5b23e522e4b1b4efull;
constexpr U64 passage_y_key = 0x934e1de72d36d310ull;

constexpr int game_key_slots = 1000;

// What the key after a move is formed from, for a move whose key the search does not form at
// once: the key and state before the move, the state after it, and the move.
struct Deferred_key {
    Undo_state before;
    Undo_state after;
    U64 key;
    Move move; // 0: nothing is waiting
};

struct Zobrist {
    U64 piece_key[2][7][64];     // [colour][piece type][square]; type 0 stays 0
    U64 path_key[ply_slots];     // keys of the positions on the search path, root at 0
    // [p]: the move whose key path_key[p] is still to receive. A move made next to the horizon
    // leaves its key here, since its child, a quiescence node, reads no key; only the subtree of
    // a null move made at ply p - 1 reads path_key[p] without writing it first.
    Deferred_key deferred_path_key[ply_slots];
    U64 game_key[game_key_slots]; // keys of the game positions since the FEN
    U16 game_key_count;          // index of the last stored game position (the next root)
};

extern Zobrist zobrist;

// The sequence init_keys draws from; a second uci continues it.
extern Glibc_random key_random;

constexpr U64 passage_term(U8 x, U8 y) {
    return passage_key ^ (U64{x} ^ passage_x_key) ^ (U64{y} ^ passage_y_key);
}

// Draws the piece keys from key_random, continuing its sequence.
void init_keys();

// Recomputes bitboard.hash_key from scratch.
void compute_hash_key(Zobrist& z);

// The key terms of a castling of C on wing W: the king's two squares (p is the moving piece of
// the word) and the rook's.
template <Colour C, Wing W>
U64 castling_move_keys(const Zobrist& z, unsigned p, unsigned f, unsigned t) {
    using K = Castling<C, W>;
    const auto& own = z.piece_key[C];
    return own[p][f] ^ own[p][t] ^ own[rook][K::rook_from] ^ own[rook][K::rook_to];
}

// The key terms of a castling, en passant or promotion move of C: the pieces' keys.
template <Colour C>
U64 rare_move_keys(const Zobrist& z, Move m) {
    constexpr int c = C;
    constexpr int o = 1 - c;
    const auto& keys = z.piece_key;
    const unsigned f = from(m), t = to(m), p = piece(m), x = captured(m), type = move_type(m);
    switch (type) {
    case castle_queen_side: return castling_move_keys<C, Wing::queen_side>(z, p, f, t);
    case castle_king_side: return castling_move_keys<C, Wing::king_side>(z, p, f, t);
    case en_passant_move: return keys[c][p][f] ^ keys[c][p][t] ^ keys[o][x][t - Side<C>::forward];
    case promote_knight: case promote_bishop: case promote_rook: case promote_queen:
        return keys[c][p][f] ^ keys[c][type - 10][t];
    case capture_promote_knight: case capture_promote_bishop: case capture_promote_rook: case capture_promote_queen:
        return keys[c][p][f] ^ keys[c][type - 20][t] ^ keys[o][x][t];
    default: return 0;
    }
}

// The castling keys of the rights that differ between the entry and the state after the move
// (the record, or a copy of its state fields).
template <class State>
inline U64 rights_keys(const State& b, const Undo_state& e) {
    U64 key = 0;
    if (b.castling_K != e.castling_K) key ^= castling_K_key;
    if (b.castling_Q != e.castling_Q) key ^= castling_Q_key;
    if (b.castling_k != e.castling_k) key ^= castling_k_key;
    if (b.castling_q != e.castling_q) key ^= castling_q_key;
    return key;
}

// Did the move change a castling right? Few do. The four are compared as one word, which
// unmake restores as one and make rarely writes, so the read need not wait for a byte store.
template <class State>
inline bool rights_changed(const State& b, const Undo_state& e) {
    U32 before, after;
    std::memcpy(&before, &e.castling_Q, 4);
    std::memcpy(&after, &b.castling_Q, 4);
    return before != after;
}

// The key after move m of colour C, from the key and the state before it (e) and the state
// after it (the record, or a copy of its state fields).
template <Colour C, class State>
[[gnu::always_inline]] inline U64 key_after_move(const Zobrist& z, U64 key, Move m, const Undo_state& e,
                                                 const State& after) {
    const auto& own = z.piece_key[C];
    const auto& enemy = z.piece_key[opponent<C>];
    const unsigned type = move_type(m), p = piece(m), t = to(m);
    key ^= side_key;
    // A quiet move's word names no captured piece, and type 0's keys are 0.
    if (type == quiet_move || type == capture_move) [[likely]]
        key ^= own[p][from(m)] ^ own[p][t] ^ enemy[captured(m)][t];
    else
        key ^= rare_move_keys<C>(z, m);
    if (rights_changed(after, e)) [[unlikely]] key ^= rights_keys(after, e);
    if (e.taking_passage_yes) key ^= passage_term(e.taking_passage_x, e.taking_passage_y);
    if (after.taking_passage_yes) key ^= passage_term(after.taking_passage_x, after.taking_passage_y);
    return key;
}

// Turns the key before move `index` of `moves` (made by colour C) into the key after it. Always
// inlined: perft's loop, which does little else, would otherwise call it.
template <Colour C>
[[gnu::always_inline]] inline void update_hash_key_inlined(Zobrist& z, Bitboard& b, U8 index, const Move* moves,
                                                           const Undo_state& e) {
    b.hash_key = key_after_move<C>(z, b.hash_key, moves[index], e, b);
}

// The same, inlined where the compiler finds it pays (in the search it does).
template <Colour C>
inline void update_hash_key(Zobrist& z, Bitboard& b, U8 index, const Move* moves, const Undo_state& e) {
    update_hash_key_inlined<C>(z, b, index, moves, e);
}

// The named form: the colour that moved is a runtime value.
void update_hash_key(Zobrist& z, U8 colour, U8 index, const Move* moves, const Undo_state& e);

// A node next to the horizon leaves its moves' keys in two parts: each move made, from b just
// after it, and once the node ends, from b back at the node's position, the part all its moves
// share. Between the two nothing reads the record: only a null move made at the node's ply does,
// and no node of that ply runs inside the node's move loop.
[[gnu::always_inline]] inline void defer_path_key(Deferred_key& d, const Bitboard& b, Move m) {
    std::memcpy(&d.after, &b.colour_move, sizeof d.after);
    d.move = m;
}
[[gnu::always_inline]] inline void complete_deferred_key(Deferred_key& d, const Bitboard& b, U64 key) {
    std::memcpy(&d.before, &b.colour_move, sizeof d.before);
    d.key = key;
}

// Forms the key waiting for path_key[slot], which must be one.
void form_deferred_key(Zobrist& z, unsigned slot);

// Brings path_key[slot] up to date before a read that no move has written it for.
inline void settle_path_key(Zobrist& z, unsigned slot) {
    if (z.deferred_path_key[slot].move != 0) [[unlikely]] form_deferred_key(z, slot);
}

// Brings the path keys of slots first to last (at most max_ply) up to date: the search does so
// for every slot it may have left waiting before it returns, so that a caller finds and may set
// the keys of the path as they are.
void settle_path_keys(Zobrist& z, unsigned first, unsigned last);

} // namespace vorun
