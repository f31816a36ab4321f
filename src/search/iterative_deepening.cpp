// Iterative deepening and the root search, with the driver's consistency checks.
#include "search/iterative_deepening.h"

#include "board/attacks.h"
#include "board/colour.h"
#include "board/make_move.h"
#include "board/record.h"
#include "board/self_check.h"
#include "board/zobrist.h"
#include "hash/hash.h"
#include "movegen/generate.h"
#include "search/alpha_beta.h"
#include "search/ordering.h"
#include "search/report.h"
#include "search/score.h"
#include "search/search_state.h"
#include "io/output.h"
#include "io/system.h"

namespace vorun {

// Chooses the move for the position on the global board by searching it to depth 1, 2, 3 and so on
// until a limit, a mate or a stop ends the loop. The driver first recounts material, evaluation
// sums and hash key, then builds one root list that the iterations share. Each iteration makes the
// root moves in turn, hands the children to the alpha-beta search and leaves its line in pv_store.
// After each one the driver compares material and key with their starting values, reports, and
// decides whether to go deeper. The state is global or static, so two searches cannot run at once.
Go_params go_params;
Root_best root_best;
Move_list root_list;

namespace {

// With a budget of 2 the limit becomes 30, while the gentler test after each iteration already
// acts above 2.
constexpr double hard_limit_factor = 15; // an iteration is cut off at this many budgets
constexpr int min_depth_for_time_stop = 4;
constexpr int illegal_root_score = MATE_SCORE; // sort value of a root move that leaves its king attacked

U64 root_key = 0;
// Kept apart from pv_store.best_line because the searches of later root moves may overwrite that
// one.
PV_line best_point;       // the line of the best root move of the running root search
// Zero after a stop tells the driver that the iteration has no result of its own.
unsigned completed_moves; // root moves of this iteration whose search ended before any stop

void message(const char* text) { Output_line().text(text).send(); }

template <Colour C>
int root_search(Root_best& rb, U8 depth) {
    constexpr bool is_white = Side<C>::is_white;
    constexpr Colour O = opponent<C>;
    Bitboard& b = bitboard;

    int best = is_white ? -INFINITE_SCORE : INFINITE_SCORE;
    int bound = best; // alpha for white, beta for black
    U8 best_index = 0;
    bool pv_changed = false, legal_found = false;
    unsigned move_number = 1;
    completed_moves = 0;

    sort_captures(root_list);
    U8 found = 0;
    hash.look_hash_move(root_key, root_list, found);

    static Bitboard saved;
    copy_bitboard(saved, b);
    search_state.null_move_allowed = 1;

    for (unsigned i = 0; i < root_list.count; ++i) {
        const U8 index = static_cast<U8>(i);
        make_move<C>(b, index, 0, root_list.move);
        if (king_in_check<C>(b)) {
            unmake_move<C>(b, index, 0, root_list.move);
            root_list.sort_value[i] = is_white ? -illegal_root_score : illegal_root_score;
            continue;
        }
        const Move m = root_list.move[i];
        legal_found = true;
        ++rb.root_nodes;
        report_current_move(m, move_number, depth);
        set_current_move(index, 0, root_list);
        update_hash_key<C>(zobrist, b, index, root_list.move, b.undo_state[0]);
        zobrist.path_key[1] = b.hash_key;

        // Check extension, as in the node; the full test, since setup may leave the king that
        // is not to move in check.
        U8 child_depth = depth, gives_check = 0;
        if (king_in_check<O>(b)) {
            child_depth = static_cast<U8>(depth + 1);
            gives_check = 1;
        }
        const int t = static_cast<int>(move_type(m));
        // The first move with the open window beyond the bound, the others with a null window at
        // the bound first and searched again with the open one when they beat it.
        const int open_alpha = is_white ? bound : -INFINITE_SCORE, open_beta = is_white ? INFINITE_SCORE : bound;
        const int null_alpha = is_white ? bound : bound - 1, null_beta = is_white ? bound + 1 : bound;
        int score;
        if (i == 0) {
            score = alpha_beta<O>(open_alpha, open_beta, child_depth, 1, t, 1, gives_check, 0);
        } else {
            score = alpha_beta<O>(null_alpha, null_beta, child_depth, 1, t, 0, gives_check, 0);
            if (Side<C>::better(score, bound))
                score = alpha_beta<O>(open_alpha, open_beta, child_depth, 1, t, 1, gives_check, 0);
        }
        unmake_move<C>(b, index, 0, root_list.move);
        b.hash_key = root_key;
        root_list.sort_value[i] = score;

        // A score that reached the root after a stop measures nothing.
        if (search_state.stop == 1) continue;
        ++completed_moves;
        if (Side<C>::better(score, best)) {
            best = score;
            best_index = index;
            rb.best_from = static_cast<U8>(from(m));
            rb.best_to = static_cast<U8>(to(m));
            bound = score;
            pv_changed = true;
            copy_best_line_out(best_point);
            if (best_point.score_move != score) message(is_white ? "ERROR white value \n" : "ERROR black value \n");
        }
        report_root_move(is_white ? 1 : 0, best_point, rb.root_nodes, depth, best);
        ++move_number;
    }

    Test_Bitboard(saved, b);

    if (!legal_found) {
        const int score = king_in_check<C>(b) ? mated_score<is_white>(0) : 0;
        take_path_as_best(score, 0);
        return score;
    }
    if (pv_changed) copy_best_line_in(best_point);
    if (search_state.stop != 1) hash.save_best_hash_move(best_index, root_key, root_list, best, unraised_score, 0, depth);
    return best;
}

// The first root move that does not leave the own king attacked, or 0 when there is none.
template <Colour C>
Move first_legal_root_move() {
    Bitboard& b = bitboard;
    for (unsigned i = 0; i < root_list.count; ++i) {
        const U8 index = static_cast<U8>(i);
        make_move<C>(b, index, 0, root_list.move);
        const bool legal = king_in_check<C>(b) == 0;
        unmake_move<C>(b, index, 0, root_list.move);
        if (legal) return root_list.move[i];
    }
    return 0;
}

} // namespace

// The two bounds are ignored: the root always starts from the full window.
int root_search_white(Root_best& best, int, int, U8 depth) { return root_search<white>(best, depth); }
int root_search_black(Root_best& best, int, int, U8 depth) { return root_search<black>(best, depth); }

void iterative_deepening(Go_params& params, U8 depth_limit, double time_budget) {
    Bitboard& b = bitboard;
    open_search_log();

    search_state.time_limit = hard_limit_factor * time_budget;
    complete_record(b);
    const int material_difference = b.value_white_material - b.value_black_material;
    for (int i = 0; i < ply_slots; ++i) zobrist.path_key[i] = static_cast<U64>(i);
    zobrist.path_key[0] = b.hash_key;
    root_key = b.hash_key;
    search_state.poll_count = 0;
    search_state.stop = 0;
    search_waits_for_command = params.infinite == 1 && params.depth == no_depth;

    const bool white_to_move = b.colour_move == white;
    if (white_to_move) generate_all<white>(root_list, b);
    else generate_all<black>(root_list, b);

    bool mate_found = false;
    bool line_from_this_search = false;
    bool root_has_moves = true;
    U64 search_total = 0;
    static PV_line line_before_iteration;

    for (int d = 1; depth_limit != 0; ++d) {
        if (mate_found || d > max_iteration_depth || search_state.stop == 1) break;
        for (auto& row : killer)
            for (Move& k : row) k = 0;
        root_best.root_nodes = 0;
        search_state.nodes = 0;
        clock_start = processor_time_us();
        copy_line(line_before_iteration, pv_store.best_line);

        const U8 depth = static_cast<U8>(d);
        const int score = white_to_move ? root_search_white(root_best, -INFINITE_SCORE, INFINITE_SCORE, depth)
                                        : root_search_black(root_best, -INFINITE_SCORE, INFINITE_SCORE, depth);

        clock_now = processor_time_us();
        const double elapsed = elapsed_since_start(clock_now);
        const U64 total = root_best.root_nodes + search_state.nodes;
        search_total += total;

        if (b.value_white_material - b.value_black_material != material_difference)
            message("ERROR test_eval != bitboard->eval(in Iterative_Deepening)\n");
        if (b.hash_key != root_key) message("\nERROR HESH Test_Deepening(in Iterative_Deepening) \n");

        root_has_moves = root_best.root_nodes != 0;
        if (search_state.stop == 1 && root_has_moves && completed_moves == 0) {
            // Cut off before any root move finished: keep the previous iteration's line.
            copy_line(pv_store.best_line, line_before_iteration);
        } else {
            mate_found = report_iteration(white_to_move, score, total, elapsed, search_total, pv_store.best_line, depth);
            if (root_has_moves) line_from_this_search = true;
        }

        if (time_budget != -1 && elapsed > time_budget && d >= min_depth_for_time_stop) break;
        if (depth_limit < d + 1) break;
    }

    // The move named must be legal here: the best line's first move when this search made one,
    // else the first legal root move, else the null move.
    const bool from_line = line_from_this_search && pv_store.best_line.count > 0;
    const Move best_move = from_line       ? pv_store.best_line.moves[0]
                           : white_to_move ? first_legal_root_move<white>()
                                           : first_legal_root_move<black>();
    report_best_move(best_move);

    if (b.hash_key != root_key) message("\nERROR HESH Test_Deepening(in Iterative_Deepening) \n");
    if (from_line) {
        if (from(best_move) != root_best.best_from) message("ERROR from(in Iterative_Deepening)\n");
        if (to(best_move) != root_best.best_to) message("ERROR to(in Iterative_Deepening)\n");
    }
    search_waits_for_command = false;
    close_search_log();
}

} // namespace vorun
