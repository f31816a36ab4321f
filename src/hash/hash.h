// The transposition table: one entry per index, a move half and a score half, each with its
// own lock, depth, age and replacement rule.
#pragma once

#include <cstddef>

#include "board/bitboard.h"
#include "board/colour.h"
#include "board/move.h"

namespace vorun {

constexpr int NO_VALUE = -1000000000;

// Bound kinds of a stored score.
enum Score_flag : U8 { exact_score = 1, cut_off_score = 2, unraised_score = 3 };

struct Hash_entry {
    U32 move_lock;  // upper half of the key whose move is stored; 0 = empty
    U32 best_move;
    U8 move_depth;  // remaining depth of the store
    U8 move_age;
    U32 score_lock; // upper half of the key whose score is stored; 0 = empty
    int score;      // white's point of view
    U8 score_flag;
    U8 score_depth;
    U8 score_age;
};
static_assert(sizeof(Hash_entry) == 24, "the entry counts of each table size depend on this layout");

constexpr int min_hash_megabytes = 1;
constexpr int max_hash_megabytes = 1024;

// Largest power of two of entries that fits in the given megabytes.
constexpr std::size_t hash_entry_count(unsigned megabytes) {
    const unsigned long long fit = megabytes * 1048576ull / sizeof(Hash_entry);
    unsigned long long count = 1;
    while (count * 2 <= fit) count *= 2;
    return static_cast<std::size_t>(count);
}
static_assert(hash_entry_count(1) == 32768 && hash_entry_count(3) == 131072 && hash_entry_count(1024) == 33554432);

class Hash {
public:
    U64 hash_mask = 0;
    Hash_entry* p_hash_moves = nullptr;
    U8 hash_age = 0;

    void init_hash();
    void resize_hash(U16 megabytes);
    void clear_hash();
    void free_hash();

    // Brings the stored move of this position to the front of the list.
    void look_hash_move(U64 key, Move_list& list, U8& found);

    // The probes and stores below are made at every node, so they are compiled into the search.

    // Starts loading the entry of this key into the cache, for a probe that comes later: the
    // search calls it as soon as a child's key is known, so that the load overlaps the work
    // before the child's probe. A prefetch never faults, so an empty table needs no test.
    void prefetch(U64 key) const {
        __builtin_prefetch(p_hash_moves + static_cast<std::size_t>(key & hash_mask));
    }

    // The entry of this position's slot, for a node that probes and stores it: the table cannot
    // go away during a search, so the one test without a table stands for all the node's uses.
    // The message is that of the node's first probe (a principal-variation node asks only for
    // the move).
    template <Colour C>
    Hash_entry& node_entry(U64 key, unsigned pv) {
        if (p_hash_moves == nullptr)
            fail_without_table(pv ? look_move_message
                                  : C == white ? look_score_white_message : look_score_black_message);
        return p_hash_moves[key & hash_mask];
    }

    // The stored move of this position, 0 when the entry holds another position's move.
    Move stored_move(U64 key) {
        if (p_hash_moves == nullptr) fail_without_table(look_move_message);
        return stored_move(p_hash_moves[key & hash_mask], key);
    }
    static Move stored_move(const Hash_entry& e, U64 key) {
        return e.move_lock == static_cast<U32>(key >> 32) ? e.best_move : 0;
    }

    // The stored score when it decides the node, else NO_VALUE.
    int look_hash_score_white(U64 key, U8 ply, U8 depth, int alpha, int beta) {
        return look_score<white>(key, static_cast<int>(depth) - static_cast<int>(ply), alpha, beta);
    }
    int look_hash_score_black(U64 key, U8 ply, U8 depth, int alpha, int beta) {
        return look_score<black>(key, static_cast<int>(depth) - static_cast<int>(ply), alpha, beta);
    }
    // The same probe for a node of colour C that has the remaining depth at hand: a stored
    // bound that fails high for white fails low for black.
    template <Colour C>
    int look_score(U64 key, int remaining, int alpha, int beta) {
        if (p_hash_moves == nullptr)
            fail_without_table(C == white ? look_score_white_message : look_score_black_message);
        return look_score<C>(p_hash_moves[key & hash_mask], key, remaining, alpha, beta);
    }
    template <Colour C>
    static int look_score(const Hash_entry& e, U64 key, int remaining, int alpha, int beta) {
        if (e.score_lock != static_cast<U32>(key >> 32)) return NO_VALUE;
        if (e.score_depth < remaining) return NO_VALUE;
        if (e.score_flag == cut_off_score) {
            const bool cuts = Side<C>::at_least(e.score, Side<C>::cut_bound(alpha, beta));
            return cuts ? e.score : NO_VALUE;
        }
        const bool below = Side<C>::better(Side<C>::own_bound(alpha, beta), e.score);
        return below ? e.score : NO_VALUE;
    }

    void save_best_hash_move(U8 index, U64 key, const Move_list& list, int score, U8 flag, U8 ply, U8 depth) {
        save_best_move(list.move[index], key, score, flag, ply, depth);
    }
    void save_best_move(Move best, U64 key, int score, U8 flag, U8 ply, U8 depth) {
        if (p_hash_moves == nullptr) fail_without_table("Hash::save_best_hash_move  p_hash_moves == NULL ");
        save_best_move(p_hash_moves[key & hash_mask], best, key, score, flag, ply, depth);
    }
    // The same into the entry of the key's slot.
    void save_best_move(Hash_entry& e, Move best, U64 key, int score, U8 flag, U8 ply, U8 depth) const {
        const U8 remaining = static_cast<U8>(depth - ply);
        const U32 lock = static_cast<U32>(key >> 32);
        if (e.move_lock == 0 || e.move_age != hash_age || remaining >= e.move_depth) {
            e.move_lock = lock;
            e.move_depth = remaining;
            e.best_move = best;
            e.move_age = hash_age;
        }
        if (e.score_lock == 0 || hash_age > e.score_age + 1 || remaining >= e.score_depth)
            save_hash_score(e, lock, score, flag, remaining);
    }
    void save_hash_score(U32 lock, int score, U8 flag, U8 remaining_depth, std::size_t index) {
        if (p_hash_moves == nullptr) fail_without_table("Hash::save_hash_score  p_hash_moves == NULL ");
        save_hash_score(p_hash_moves[index], lock, score, flag, remaining_depth);
    }
    void save_hash_score(Hash_entry& e, U32 lock, int score, U8 flag, U8 remaining_depth) const {
        e.score_lock = lock;
        e.score = score;
        e.score_flag = flag;
        e.score_depth = remaining_depth;
        e.score_age = hash_age;
    }

private:
    static constexpr const char* look_move_message = "Hash::look_hash_move  p_hash_moves == NULL ";
    static constexpr const char* look_score_white_message = "Hash::look_hash_score_white  p_hash_moves == NULL ";
    static constexpr const char* look_score_black_message = "Hash::look_hash_score_black  p_hash_moves == NULL ";
    void allocate(unsigned megabytes);
    // Writes the message and ends the process.
    [[noreturn, gnu::cold]] static void fail_without_table(const char* message);
};

extern Hash hash;

} // namespace vorun
