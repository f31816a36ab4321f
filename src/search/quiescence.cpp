// The capture search at the horizon, written once for both colours. White maximises, black
// minimises, and the window passes to the child unchanged.
#include "search/quiescence.h"

#include "board/colour.h"
#include "board/make_move.h"
#include "board/square_sets.h"
#include "eval/evaluate.h"
#include "movegen/generate.h"
#include "search/ordering.h"
#include "search/pv.h"
#include "search/score.h"

namespace vorun {

namespace {

Move_list quiescence_lists[ply_slots];

// Stand-pat margins beyond which low-value targets are not worth capturing.
constexpr int pawn_target_margin = 160;
constexpr int minor_target_margin = 500;
constexpr int rook_target_margin = 700;
constexpr int stand_pat_adjustment = 160;

} // namespace

template <Colour C, bool PV>
int quiescence_captures(int alpha, int beta, unsigned ply, int stand_pat) {
    using S = Side<C>;
    constexpr bool is_white = S::is_white;
    constexpr Colour O = opponent<C>;
    Bitboard& b = bitboard;
    // The side's own bound, which its captures raise, and the opponent's, at which it cuts.
    int& own_bound = is_white ? alpha : beta;
    const int cut_bound = S::cut_bound(alpha, beta);

    // Step 2, continued: a stand-pat value inside the window raises the bound.
    bool raised = false;
    if (S::better(stand_pat, own_bound)) {
        own_bound = stand_pat;
        raised = true;
    }

    // Steps 3-7. Far below the bound, captures of low-value pieces cannot help: hide them from
    // the generator, which takes its targets from the opponent's occupancy.
    U64& enemy = occupancy_of<O>(b);
    const U64* enemy_pieces = pieces_of<O>(b);
    b.save_all_enemy_piece = enemy;
    const int gap = is_white ? alpha - stand_pat : stand_pat - beta;
    if (gap > pawn_target_margin) {
        enemy &= ~enemy_pieces[pawn];
        if (gap > minor_target_margin) enemy &= ~(enemy_pieces[knight] | enemy_pieces[bishop]);
        if (gap > rook_target_margin) enemy &= ~enemy_pieces[rook];
        stand_pat += is_white ? stand_pat_adjustment : -stand_pat_adjustment;
    }
    Move_list& list = quiescence_lists[ply];
    generate_captures<C>(list, b);
    // The 32-bit build reads the backup from the record, not from a copy the compiler would keep
    // across the call: it has no spare register for the copy and would store it on the stack.
    if constexpr (wide_registers) enemy = b.save_all_enemy_piece;
    else enemy = *static_cast<volatile const U64*>(&b.save_all_enemy_piece);

    // Steps 8-11. The captures, best first.
    int best = stand_pat;
    PV_line line; // filled before it is read: only a raised PV node copies it back
    line.count = 0;
    line.score_move = 0;
    // The sort is done one step at a time: most nodes cut before their last capture.
    const unsigned count = list.capture_count;
    for (unsigned i = 0; i < count; ++i) {
        const Move m = next_capture(list, i, count);
        if constexpr (PV) pv_store.current_line.moves[ply] = m;
        if (captured(m) == king) {
            // The opponent's last move left its king en prise: the worst result it can have.
            const int score = mated_score<!is_white>(ply);
            if constexpr (PV) take_path_as_best(score, ply);
            return score;
        }
        make_move<C>(b, 0, ply, &m);
        const int score = quiescence<O>(alpha, beta, ply + 1, PV);
        unmake_move<C>(b, 0, ply, &m);
        if (S::better(score, best)) {
            if (S::better(score, own_bound)) {
                if (S::at_least(score, cut_bound)) return score;
                own_bound = score;
                raised = true;
                if constexpr (PV) copy_best_line_out(line);
            }
            best = score;
        }
    }

    // Step 12. Publish the line through the best result.
    if (PV && raised) {
        if (best == stand_pat)
            take_path_as_best(stand_pat, ply);
        else
            copy_best_line_in(line);
    }
    return best;
}

template int quiescence_captures<white, true>(int, int, unsigned, int);
template int quiescence_captures<white, false>(int, int, unsigned, int);
template int quiescence_captures<black, true>(int, int, unsigned, int);
template int quiescence_captures<black, false>(int, int, unsigned, int);

int quiescence_white(int alpha, int beta, U8 ply, U8 pv) { return quiescence<white>(alpha, beta, ply, pv); }
int quiescence_black(int alpha, int beta, U8 ply, U8 pv) { return quiescence<black>(alpha, beta, ply, pv); }

} // namespace vorun
