// One alpha-beta node, written once for both colours. Only white nodes look at the stop flag
// and poll the input.
#include "search/alpha_beta.h"

#include "board/attacks.h"
#include "board/colour.h"
#include "board/make_move.h"
#include "board/pins.h"
#include "board/square_sets.h"
#include "board/zobrist.h"
#include "eval/evaluate.h"
#include "hash/hash.h"
#include "movegen/generate.h"
#include "search/move_picker.h"
#include "search/ordering.h"
#include "search/pv.h"
#include "search/quiescence.h"
#include "search/repetition.h"
#include "search/score.h"
#include "search/search_state.h"

namespace vorun {

Move_list alpha_beta_lists[ply_slots];

namespace {

// Razoring and futility margin by remaining depth, one table for both; only depths 1..3 are read.
constexpr int shallow_margin[6] = {150, 150, 200, 300, 400, 1000};
constexpr int shallow_depth = 4;     // razoring and futility below this remaining depth
constexpr int null_reduction = 3;
constexpr int verification_reduction = 5;
constexpr int verification_depth = 6; // remaining depth from which a null-move cut is verified
constexpr int reduction_depth = 3;    // late moves are reduced when this much depth remains
constexpr int first_promotion_code = 10;

// The highest horizon a check extension has given a child since the entry point was called.
// Every node's horizon, and so every slot a key may wait in, lies at or below it or the entry's
// own: only those slots need forming as the entry point returns.
unsigned extended_horizon = 0;

// Nothing is stored once the search is stopped: scores below a stop do not measure anything.
inline void store(Hash_entry& entry, Move m, U64 key, int score, U8 flag, unsigned ply, unsigned horizon) {
    if (search_state.stop != 1)
        hash.save_best_move(entry, m, key, score, flag, static_cast<U8>(ply), static_cast<U8>(horizon));
}

// The path keys as a node that made a move ends. Away from the horizon its moves wrote their
// keys, so no earlier key waits any more; next to it the record of the last move left waiting
// gets the part all the node's moves share. Only a node that made a move may do either: an
// earlier node's key may still be waiting. Nothing reads the record while a node's moves run:
// only a null move at the node's ply does, and no node of that ply runs inside the loop.
[[gnu::always_inline]] inline void end_path_keys(Deferred_key& d, bool next_to_horizon, U64 key) {
    if (next_to_horizon) complete_deferred_key(d, bitboard, key);
    else d.move = 0;
}

} // namespace

// Every node function takes the arguments of the named forms in their order: the window, the
// horizon, the ply, the type of the move that led here, and three flags (principal variation,
// in check, null move made on the path). The named forms call the horizon "depth": it is the
// ply at which the full-width search ends, the remaining depth being horizon - ply.
// Inside the search the horizon, the ply and the flags pass as full words, which need no
// widening at each use. None reaches 256: the deepest iteration plus one check extension a ply
// stays far below, so the byte arithmetic of the callers gives the same values.
template <Colour C>
int interior_node(int alpha, int beta, unsigned horizon, unsigned ply, int last_move_type, unsigned pv,
                  unsigned in_check, unsigned null_done);

// Steps 1 and 2 of a node, compiled into each caller: most children stand at the horizon and
// go straight to the quiescence search, without entering the full node.
template <Colour C>
[[gnu::always_inline]] inline int enter_node(int alpha, int beta, unsigned horizon, unsigned ply, int last_move_type,
                                             unsigned pv, unsigned in_check, unsigned null_done) {
    // Step 1. Stop test and input polling, white nodes only: once per pair of plies is often enough.
    if constexpr (C == white) {
        if (search_state.stop == 1) return 0;
        if (search_state.poll_count > poll_interval) {
            poll_input();
            search_state.poll_count = 1;
        } else {
            ++search_state.poll_count;
        }
    }

    // Step 2. At the horizon, or at the end of the per-ply storage, only captures are searched.
    if (horizon <= ply || ply >= max_ply) return quiescence<C>(alpha, beta, ply, pv);
    return interior_node<C>(alpha, beta, horizon, ply, last_move_type, pv, in_check, null_done);
}

template <Colour C>
int null_move_search(int alpha, int beta, unsigned horizon, unsigned ply, int last_move_type, unsigned in_check,
                     unsigned child_ply, U64 key);

// The conditions of the null move, tested in the node before the call.
inline bool null_move_possible(unsigned horizon, unsigned ply, int last_move_type, unsigned pv, unsigned in_check,
                               unsigned null_done) {
    return static_cast<int>(horizon) - static_cast<int>(ply) >= 2 && search_state.null_move_allowed == 1 &&
           null_done == 0 && horizon > 3 && pv == 0 && last_move_type != capture_move && in_check == 0;
}

template <Colour C>
int null_move(int alpha, int beta, U8 depth, U8 ply, int last_move_type, U8 pv, U8 in_check, U8 null_done,
              U8 child_ply, U64 key) {
    if (!null_move_possible(depth, ply, last_move_type, pv, in_check, null_done)) return NO_VALUE;
    extended_horizon = depth;
    const int score = null_move_search<C>(alpha, beta, depth, ply, last_move_type, in_check, child_ply, key);
    settle_path_keys(zobrist, 0, extended_horizon);
    return score;
}

template <Colour C>
int null_move_search(int alpha, int beta, unsigned horizon, unsigned ply, int last_move_type, unsigned in_check,
                     unsigned child_ply, U64 key) {
    constexpr bool is_white = Side<C>::is_white;
    constexpr Colour O = opponent<C>;

    // Pass the move to the opponent.
    Bitboard& b = bitboard;
    const U8 passage_yes = b.taking_passage_yes, passage_x = b.taking_passage_x, passage_y = b.taking_passage_y;
    const U64 nodes = search_state.nodes;
    if (b.taking_passage_yes == 1) b.hash_key ^= passage_term(b.taking_passage_x, b.taking_passage_y);
    b.hash_key ^= side_key;
    b.taking_passage_yes = b.taking_passage_x = b.taking_passage_y = 0;
    b.colour_move = O;

    // The null move writes no path key: its subtree reads the one the last move made at this
    // ply left, which may still be waiting to be formed.
    settle_path_key(zobrist, child_ply);
    const unsigned null_horizon = horizon - null_reduction;
    const int score = is_white
                          ? enter_node<O>(alpha, alpha + 1, null_horizon, child_ply, last_move_type, 0, in_check, 1)
                          : enter_node<O>(beta - 1, beta, null_horizon, child_ply, last_move_type, 0, in_check, 1);

    b.taking_passage_yes = passage_yes;
    b.taking_passage_x = passage_x;
    b.taking_passage_y = passage_y;
    b.hash_key = key;
    search_state.nodes = nodes; // nodes below a null move are not counted
    b.colour_move = C;

    if (is_white ? score < beta : score > alpha) return NO_VALUE;
    const int bound = is_white ? beta : alpha;
    if (static_cast<int>(horizon) - static_cast<int>(ply) < verification_depth) return bound;

    // Deep enough to verify: search the position itself, shallower, at the tested bound.
    const unsigned verify_horizon = horizon - verification_reduction;
    const int verified = is_white
                             ? enter_node<C>(beta - 1, beta, verify_horizon, ply, last_move_type, 0, in_check, 1)
                             : enter_node<C>(alpha, alpha + 1, verify_horizon, ply, last_move_type, 0, in_check, 1);
    if (is_white ? verified >= beta : verified <= alpha) return bound;
    return NO_VALUE;
}

// Like null_move, leaves no path key waiting: the caller may read or set them.
template <Colour C>
int alpha_beta(int alpha, int beta, U8 depth, U8 ply, int last_move_type, U8 pv, U8 in_check, U8 null_done) {
    extended_horizon = depth;
    const int score = enter_node<C>(alpha, beta, depth, ply, last_move_type, pv, in_check, null_done);
    settle_path_keys(zobrist, ply + 1u, extended_horizon); // a node's moves wait in slots past its ply
    return score;
}

template <Colour C>
int interior_node(int alpha, int beta, unsigned horizon, unsigned ply, int last_move_type, unsigned pv,
                  unsigned in_check, unsigned null_done) {
    using S = Side<C>;
    constexpr bool is_white = S::is_white;
    constexpr Colour O = opponent<C>;
    Bitboard& b = bitboard;

    // Step 3. Start from a score every move beats.
    int best = is_white ? -INFINITE_SCORE : INFINITE_SCORE;
    const U64 key = b.hash_key;

    // Step 4. A repeated position is a draw.
    if (is_repetition(ply)) [[unlikely]] {
        if (pv) take_path_as_best(0, ply);
        return 0;
    }

    // Step 5. Transposition table, off the principal variation: a deep enough stored bound decides.
    // The node's probes and its store all go to this one entry.
    Hash_entry& entry = hash.node_entry<C>(key, pv);
    const int remaining = static_cast<int>(horizon) - static_cast<int>(ply);
    if (!pv) {
        const int score = Hash::look_score<C>(entry, key, remaining, alpha, beta);
        if (score != NO_VALUE) return score;
    }

    // Step 6. Razoring and futility near the horizon: material far from the bound is trusted.
    if (!pv && !in_check && remaining < shallow_depth) {
        const int razor = shallow_margin[remaining], futility = shallow_margin[remaining];
        int material = b.value_white_material - b.value_black_material;
        if (is_white ? material < beta - razor : material > alpha + razor) {
            const int q = quiescence<C>(alpha, beta, ply, pv);
            if (is_white ? q < beta - razor : q > alpha + razor) return q;
            material = q;
        }
        if (is_white ? material >= beta + futility : material <= alpha - futility) {
            const int e = b.value_white_material - b.value_black_material + evaluate();
            if (is_white ? e >= beta + futility : e <= alpha - futility) return e;
        }
    }

    // Step 7. Null move: if passing still holds the bound, a real move will too.
    if (null_move_possible(horizon, ply, last_move_type, pv, in_check, null_done)) {
        const int score = null_move_search<C>(alpha, beta, horizon, ply, last_move_type, in_check, ply + 1, key);
        if (score != NO_VALUE) return score;
    }

    // Step 8. Generation and ordering: table move, best capture, killers, captures, quiet moves.
    // The quiet moves are generated only when no move before them has cut.
    Move_list& list = alpha_beta_lists[ply];
    generate_captures<C>(list, b);
    Move_picker<C> picker(list, b, Hash::stored_move(entry, key), killer[0][ply], killer[1][ply]);

    // Step 9. The moves, each made, tested for legality and searched.
    PV_line line; // filled before it is read: only a raised PV node copies it back
    line.count = 0;
    line.score_move = 0;
    // Every score lies strictly inside the start value, so the first legal move always becomes
    // the best one: best_move stays 0 only when no move is legal, raised_move until a move
    // raises the bound.
    Move best_move = 0, raised_move = 0;
    const unsigned child_ply = ply + 1;
    // Legality: in check most moves cannot be legal, and those that neither take the attacker
    // nor step between are passed over without being made, as the legality test would reject
    // them. Of the rest, and outside check, only a king move, an en passant capture or a pinned
    // piece's move can leave the own king attacked. The king's own square stands among the
    // pinned pieces, so that one test finds its moves too. Should the flag and the board ever
    // disagree on check, every move is tested.
    const U64 evasions = in_check ? check_evasion_squares<C>(b) : ~U64{0};
    const U64 exposing = in_check && evasions == ~U64{0} ? ~U64{0} : pinned_pieces<C>(b) | pieces_of<C>(b)[king];
    // The 32-bit build tests the moving piece's bit in one word of the set, with no 64-bit work.
    const U32 exposing_words[2] = {static_cast<U32>(exposing), static_cast<U32>(exposing >> 32)};
    // Most nodes stand too near the horizon to reduce any move: tested once for the node.
    const bool node_reduces = in_check == 0 && remaining >= reduction_depth;
    // Next to the horizon every child but a checked one is a quiescence node.
    const bool next_to_horizon = horizon == child_ply;
    Deferred_key& child_deferred = zobrist.deferred_path_key[child_ply];
    for (bool later = false;; later = true) { // later: past the first move
        const Move m = picker.next();
        if (m == 0) break;
        if (in_check && !stored_set_holds(evasions, to(m)) && piece(m) != king && move_type(m) != en_passant_move)
            [[unlikely]]
            continue;
        make_move<C>(b, 0, ply, &m);
        const unsigned f = from(m);
        const bool from_exposing =
            wide_registers ? (exposing & square_bit[f]) != 0 : ((exposing_words[f >> 5] >> (f & 31)) & 1) != 0;
        const bool may_expose_king = from_exposing || move_type(m) == en_passant_move;
        if (may_expose_king && king_in_check<C>(b)) [[unlikely]] {
            unmake_move<C>(b, 0, ply, &m);
            continue;
        }
        ++search_state.nodes;
        // Written at every node: a PV node reads only the plies its PV ancestors wrote last.
        pv_store.current_line.moves[ply] = m;
        if (!next_to_horizon) {
            update_hash_key<C>(zobrist, b, 0, &m, b.undo_state[ply]);
            zobrist.path_key[child_ply] = b.hash_key;
            hash.prefetch(b.hash_key); // the child probes the table
        }

        // Check extension: a move that gives check is searched one ply deeper. The test is the
        // root's, king_in_check of the opponent, behind a filter that is exact when it says no:
        // the enemy king was not attacked before the move (the parent's legality test, or the
        // root's, saw to it, and no null move is made in check).
        unsigned child_horizon = horizon;
        unsigned gives_check = 0;
        if (may_give_check<C>(b, m) && king_in_check<O>(b)) [[unlikely]] {
            child_horizon = horizon + 1;
            gives_check = 1;
            if (child_horizon > extended_horizon) extended_horizon = child_horizon;
        }
        // Next to the horizon only a checked child is a full node and reads its key: the others'
        // keys are formed only if a null move's subtree comes to read the slot.
        if (next_to_horizon) {
            if (gives_check) [[unlikely]] {
                update_hash_key<C>(zobrist, b, 0, &m, b.undo_state[ply]);
                zobrist.path_key[child_ply] = b.hash_key;
                child_deferred.move = 0;
            } else {
                defer_path_key(child_deferred, b, m);
            }
        }

        const int t = static_cast<int>(move_type(m));
        const int null_alpha = is_white ? alpha : beta - 1;
        const int null_beta = is_white ? alpha + 1 : beta;
        int score;
        if (pv && !later) {
            score = enter_node<O>(alpha, beta, child_horizon, child_ply, t, 1, gives_check, null_done);
        } else {
            // Late quiet moves are first searched one ply shallower.
            // A move that gives check is not reduced, so its child horizon is the node's.
            const bool reduce = node_reduces && gives_check == 0 && t != capture_move && t < first_promotion_code &&
                                later && !picker.is_killer(m);
            bool full_depth = true;
            if (reduce) {
                score =
                    enter_node<O>(null_alpha, null_beta, child_horizon - 1, child_ply, t, 0, gives_check, null_done);
                full_depth = S::better(score, S::own_bound(alpha, beta));
            }
            if (full_depth)
                score = enter_node<O>(null_alpha, null_beta, child_horizon, child_ply, t, 0, gives_check, null_done);
            if (pv && later && alpha < score && score < beta)
                score = enter_node<O>(alpha, beta, child_horizon, child_ply, t, 1, gives_check, null_done);
        }
        unmake_move<C>(b, 0, ply, &m);
        b.hash_key = key;

        if (S::better(score, best)) {
            if (S::better(score, S::own_bound(alpha, beta))) {
                if (S::at_least(score, S::cut_bound(alpha, beta))) {
                    end_path_keys(child_deferred, next_to_horizon, key);
                    if (t != capture_move) record_killer(killer, m, ply);
                    store(entry, m, key, score, cut_off_score, ply, horizon);
                    return score;
                }
                // Written here, not through a function of Side taking both bounds by reference:
                // that form measured 0.5% more instructions in the 32-bit build.
                (is_white ? alpha : beta) = score;
                raised_move = m;
                if (pv) copy_best_line_out(line);
            }
            best = score;
            best_move = m;
        }
    }

    // Step 10. Mate, stalemate, or the result with its bound kind.
    if (best_move == 0) [[unlikely]] { // no legal move
        const int score = king_in_check<C>(b) ? mated_score<is_white>(ply) : 0;
        if (pv) take_path_as_best(score, ply);
        return score;
    }
    end_path_keys(child_deferred, next_to_horizon, key);
    if (raised_move != 0) {
        if (pv) copy_best_line_in(line);
        store(entry, raised_move, key, S::own_bound(alpha, beta), exact_score, ply, horizon);
        return best;
    }
    store(entry, best_move, key, best, unraised_score, ply, horizon);
    return best;
}

template int alpha_beta<white>(int, int, U8, U8, int, U8, U8, U8);
template int alpha_beta<black>(int, int, U8, U8, int, U8, U8, U8);

int alpha_beta_white(int alpha, int beta, U8 depth, U8 ply, int last_move_type, U8 pv, U8 in_check, U8 null_done) {
    return alpha_beta<white>(alpha, beta, depth, ply, last_move_type, pv, in_check, null_done);
}
int alpha_beta_black(int alpha, int beta, U8 depth, U8 ply, int last_move_type, U8 pv, U8 in_check, U8 null_done) {
    return alpha_beta<black>(alpha, beta, depth, ply, last_move_type, pv, in_check, null_done);
}
int null_move_white(int alpha, int beta, U8 depth, U8 ply, int last_move_type, U8 pv, U8 in_check, U8 null_done,
                    U8 child_ply, U64 key) {
    return null_move<white>(alpha, beta, depth, ply, last_move_type, pv, in_check, null_done, child_ply, key);
}
int null_move_black(int alpha, int beta, U8 depth, U8 ply, int last_move_type, U8 pv, U8 in_check, U8 null_done,
                    U8 child_ply, U64 key) {
    return null_move<black>(alpha, beta, depth, ply, last_move_type, pv, in_check, null_done, child_ply, key);
}

} // namespace vorun
