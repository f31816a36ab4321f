// Sizing, clearing, probing and storing of the transposition table.
#include "hash/hash.h"

#include <cstdlib>

#include "board/move.h"
#include "io/output.h"
#include "io/process.h"

namespace vorun {

Hash hash;

namespace {

[[noreturn]] void fatal(const char* message) {
    Output_line().text(message).text("\n").send();
    end_process(1);
}

// Windows-1251 bytes of the two Russian messages.
constexpr char no_memory[] = "\xef\xe0\xec\xff\xf2\xe8 \xed\xe5\xf2 ";
constexpr char nothing_to_free[] = "\xee\xf1\xe2\xee\xe1\xee\xe6\xe4\xe0\xf2\xfc \xed\xe5\xf7\xe5\xe3\xee ";

} // namespace

void Hash::allocate(unsigned megabytes) {
    const std::size_t count = hash_entry_count(megabytes);
    hash_mask = count - 1;
    p_hash_moves = static_cast<Hash_entry*>(std::calloc(count, sizeof(Hash_entry)));
    if (p_hash_moves == nullptr) fatal(no_memory);
}

void Hash::init_hash() {
    free_hash();
    allocate(min_hash_megabytes);
}

void Hash::resize_hash(U16 megabytes) {
    if (p_hash_moves == nullptr) fatal(nothing_to_free);
    free_hash();
    unsigned size = megabytes;
    if (size > max_hash_megabytes) size = max_hash_megabytes;
    if (size < min_hash_megabytes) size = min_hash_megabytes;
    allocate(size);
}

void Hash::clear_hash() {
    if (p_hash_moves == nullptr) return;
    for (U64 i = 0; i <= hash_mask; ++i) {
        p_hash_moves[i].move_lock = 0;
        p_hash_moves[i].score_lock = 0;
    }
}

void Hash::free_hash() {
    std::free(p_hash_moves);
    p_hash_moves = nullptr;
}

void Hash::look_hash_move(U64 key, Move_list& list, U8& found) {
    if (p_hash_moves == nullptr) fatal("Hash::look_hash_move  p_hash_moves == NULL ");
    const Hash_entry& e = p_hash_moves[key & hash_mask];
    if (e.move_lock == static_cast<U32>(key >> 32)) move_to_front(list, e.best_move, found);
}

Move Hash::stored_move(U64 key) {
    if (p_hash_moves == nullptr) fatal("Hash::look_hash_move  p_hash_moves == NULL ");
    const Hash_entry& e = p_hash_moves[key & hash_mask];
    return e.move_lock == static_cast<U32>(key >> 32) ? e.best_move : 0;
}

int Hash::look_hash_score_white(U64 key, U8 ply, U8 depth, int alpha, int beta) {
    if (p_hash_moves == nullptr) fatal("Hash::look_hash_score_white  p_hash_moves == NULL ");
    const Hash_entry& e = p_hash_moves[key & hash_mask];
    if (e.score_lock != static_cast<U32>(key >> 32)) return NO_VALUE;
    if (e.score_depth < static_cast<int>(depth) - static_cast<int>(ply)) return NO_VALUE;
    if (e.score_flag == cut_off_score) return e.score >= beta ? e.score : NO_VALUE;
    return e.score < alpha ? e.score : NO_VALUE;
}

int Hash::look_hash_score_black(U64 key, U8 ply, U8 depth, int alpha, int beta) {
    if (p_hash_moves == nullptr) fatal("Hash::look_hash_score_black  p_hash_moves == NULL ");
    const Hash_entry& e = p_hash_moves[key & hash_mask];
    if (e.score_lock != static_cast<U32>(key >> 32)) return NO_VALUE;
    if (e.score_depth < static_cast<int>(depth) - static_cast<int>(ply)) return NO_VALUE;
    if (e.score_flag == cut_off_score) return e.score <= alpha ? e.score : NO_VALUE;
    return e.score > beta ? e.score : NO_VALUE;
}

void Hash::save_best_move(Move best, U64 key, int score, U8 flag, U8 ply, U8 depth) {
    if (p_hash_moves == nullptr) fatal("Hash::save_best_hash_move  p_hash_moves == NULL ");
    const U8 remaining = static_cast<U8>(depth - ply);
    const U32 lock = static_cast<U32>(key >> 32);
    const std::size_t slot = static_cast<std::size_t>(key & hash_mask);
    Hash_entry& e = p_hash_moves[slot];
    if (e.move_lock == 0 || e.move_age != hash_age || remaining >= e.move_depth) {
        e.move_lock = lock;
        e.move_depth = remaining;
        e.best_move = best;
        e.move_age = hash_age;
    }
    if (e.score_lock == 0 || hash_age > e.score_age + 1 || remaining >= e.score_depth)
        save_hash_score(lock, score, flag, remaining, slot);
}

void Hash::save_hash_score(U32 lock, int score, U8 flag, U8 remaining_depth, std::size_t index) {
    if (p_hash_moves == nullptr) fatal("Hash::save_hash_score  p_hash_moves == NULL ");
    Hash_entry& e = p_hash_moves[index];
    e.score_lock = lock;
    e.score = score;
    e.score_flag = flag;
    e.score_depth = remaining_depth;
    e.score_age = hash_age;
}

} // namespace vorun
