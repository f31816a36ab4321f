// Key table drawing and the full key computation.
#include "board/zobrist.h"


namespace vorun {

// Holds the Zobrist tables and builds keys outside the inlined incremental path. init_keys must
// fill the piece keys before a full or incremental key is formed. compute_hash_key rebuilds the
// key from the board, while the deferred functions turn stored before and after states into path
// keys when a reader needs them.
Zobrist zobrist;
Glibc_random key_random;

void init_keys() {
    for (int colour = 0; colour < 2; ++colour)
        for (int type = 1; type <= 6; ++type)
            for (int square = 0; square < 64; ++square) {
                // Five named draws fix the order in which the sequence is consumed; calls within
                // one expression would have no specified order, and the keys could differ between
                // compilers.
                const U64 r1 = static_cast<U64>(key_random.next());
                const U64 r2 = static_cast<U64>(key_random.next());
                const U64 r3 = static_cast<U64>(key_random.next());
                const U64 r4 = static_cast<U64>(key_random.next());
                const U64 r5 = static_cast<U64>(key_random.next());
                zobrist.piece_key[colour][type][square] = r1 ^ (r2 << 15) ^ (r3 << 31) ^ (r4 << 47) ^ (r5 << 59);
            }
}

void compute_hash_key(Zobrist& z) {
    const Bitboard& b = bitboard;
    U64 key = 0;
    for (int s = 0; s < 64; ++s) {
        // The bound keeps the type inside the table's seven entries.
        if (const U8 t = b.white_name_from_coord[s]; t != 0 && t < 7) key ^= z.piece_key[white][t][s];
        if (const U8 t = b.black_name_from_coord[s]; t != 0 && t < 7) key ^= z.piece_key[black][t][s];
    }
    if (b.colour_move) key ^= side_key;
    if (b.castling_K) key ^= castling_K_key;
    if (b.castling_Q) key ^= castling_Q_key;
    if (b.castling_k) key ^= castling_k_key;
    if (b.castling_q) key ^= castling_q_key;
    // passage_term(0, 0) is not 0, so the flag must decide whether the term enters, as in
    // key_after_move.
    if (b.taking_passage_yes) key ^= passage_term(b.taking_passage_x, b.taking_passage_y);
    bitboard.hash_key = key;
}

void update_hash_key(Zobrist& z, U8 colour, U8 index, const Move* moves, const Undo_state& e) {
    if (colour == white)
        update_hash_key<white>(z, bitboard, index, moves, e);
    else
        update_hash_key<black>(z, bitboard, index, moves, e);
}

void form_deferred_key(Zobrist& z, unsigned slot) {
    Deferred_key& d = z.deferred_path_key[slot];
    // The state before the move names the colour that made it.
    z.path_key[slot] = d.before.colour_move == white ? key_after_move<white>(z, d.key, d.move, d.before, d.after)
                                                     : key_after_move<black>(z, d.key, d.move, d.before, d.after);
    // Clearing the move marks the slot as formed, so settling it again leaves path_key alone.
    d.move = 0;
}

void settle_path_keys(Zobrist& z, unsigned first, unsigned last) {
    if (last > max_ply) last = max_ply;
    for (unsigned slot = first; slot <= last; ++slot) settle_path_key(z, slot);
}

} // namespace vorun
