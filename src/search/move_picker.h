// The moves of an alpha-beta node one at a time, in exactly the order of the fully generated
// list after the capture sort, the killer lift and the table move's move to the front, but with
// the sort done step by step and the quiet moves generated only when the search reaches them.
#pragma once

#include "board/bitboard.h"
#include "board/move.h"
#include "movegen/generate.h"
#include "movegen/move_check.h"
#include "search/ordering.h"

namespace vorun {

// The order, with C the sorted captures and Q the quiet moves of the list L = C Q, and s the
// place the killers are lifted to (1 behind the best capture, 0 without captures):
//   the table move, if L holds it;
//   C[0];
//   the first killer and then the second, each if L holds it at s or later (the second at
//   s + 1 or later once the first was lifted): a lone second killer goes behind L[s];
//   the rest of L in its order.
// Each move comes once: a move already given is skipped where it stood.
template <Colour C>
class Move_picker {
public:
    Move_picker(Move_list& list, const Bitboard& b, Move table_move, Move first_killer, Move second_killer)
        : list_(list), board_(b), captures_(list.capture_count), killers_{first_killer, second_killer} {
        if (table_move != 0 && holds(table_move)) table_ = table_move;
    }

    // The next move word, or 0 when the list is done.
    Move next() {
        // Most moves of a long node are quiet: their stage is tested first.
        if (stage_ == Stage::quiets) return next_quiet();
        switch (stage_) {
        case Stage::table:
            stage_ = Stage::best_capture;
            if (table_ != 0) return table_;
            [[fallthrough]];
        case Stage::best_capture:
            stage_ = Stage::first_extra;
            if (captures_ != 0) {
                // Sorted only now: the table move may have cut the node already.
                select_capture(list_, 0);
                if (list_.move[0] != table_) return list_.move[0];
            }
            [[fallthrough]];
        case Stage::first_extra:
            stage_ = Stage::second_extra;
            place_killers();
            if (extra_[0] != 0 && extra_[0] != table_) return extra_[0];
            [[fallthrough]];
        case Stage::second_extra:
            stage_ = Stage::captures;
            index_ = 1;
            if (extra_[1] != 0 && extra_[1] != table_) return extra_[1];
            [[fallthrough]];
        case Stage::captures:
            while (index_ < captures_) {
                const Move m = next_capture(list_, index_, captures_);
                ++index_;
                if (!given(m)) return m;
            }
            if (!quiets_ready_) generate_quiets();
            stage_ = Stage::quiets;
            index_ = captures_;
            end_ = list_.count;
            [[fallthrough]];
        case Stage::quiets: return next_quiet();
        }
        return 0;
    }

    // Whether m is one of the ply's killers, as the picker was given them.
    bool is_killer(Move m) const { return m == killers_[0] || m == killers_[1]; }

private:
    enum class Stage : unsigned { table, best_capture, first_extra, second_extra, captures, quiets };

    // The killers' places, found once a move behind the best capture is asked for: most nodes
    // cut on the table move or the best capture before that.
    [[gnu::noinline]] void place_killers() {
        // Capture sort values are never negative, so the killers go behind the best capture.
        const Move first_killer = killers_[0], second_killer = killers_[1];
        const Move best_capture = captures_ != 0 ? list_.move[0] : 0;
        const bool first_in = first_killer != 0 && first_killer != best_capture && holds(first_killer);
        const bool second_in = second_killer != 0 && second_killer != best_capture && second_killer != first_killer &&
                               holds(second_killer);
        if (first_in) {
            extra_[0] = first_killer;
            extra_[1] = second_in ? second_killer : 0;
        } else if (second_in) {
            // The entry at s stays there, and the second killer comes behind it.
            Move held;
            if (captures_ >= 2) {
                select_capture(list_, 1);
                held = list_.move[1];
            } else {
                if (!quiets_ready_) generate_quiets();
                held = list_.move[captures_];
            }
            if (held != second_killer) {
                extra_[0] = held;
                extra_[1] = second_killer;
            }
        }
    }

    Move next_quiet() {
        while (index_ < end_) {
            const Move m = list_.move[index_++];
            if (!given(m)) return m;
        }
        return 0;
    }

    void generate_quiets() {
        generate_quiet<C>(list_, board_);
        quiets_ready_ = true;
    }

    // Does the full list hold m? Captures are always generated; quiet moves are tested alone
    // until they are generated.
    bool holds(Move m) {
        const unsigned type = move_type(m);
        const bool quiet = type == quiet_move || type == castle_queen_side || type == castle_king_side;
        if (quiet && !quiets_ready_) {
            // A list that may fill up is generated whole first: only the list shows where it is
            // cut. Asked at the first quiet move tested, since most nodes cut before any.
            if (!capacity_checked_) {
                capacity_checked_ = true;
                if (!list_never_full<C>(board_)) generate_quiets();
            }
            if (!quiets_ready_) return generates_quiet<C>(board_, m);
        }
        unsigned j = quiet ? captures_ : 0;
        const unsigned end = quiet ? list_.count : captures_;
        for (; j < end; ++j)
            if (list_.move[j] == m) return true;
        return false;
    }

    bool given(Move m) const { return m == table_ || m == extra_[0] || m == extra_[1]; }

    Move_list& list_;
    const Bitboard& board_;
    const unsigned captures_;
    const Move killers_[2];  // the ply's killers, placed when the search gets past the best capture
    Move table_ = 0;         // the table move when the list holds it
    Move extra_[2] = {0, 0}; // the entries at s and s + 1 that do not stand there in L
    Stage stage_ = Stage::table;
    unsigned index_ = 0;
    unsigned end_ = 0; // the end of the quiet block once it is generated
    bool quiets_ready_ = false;
    bool capacity_checked_ = false; // whether the list may fill up was asked
};

} // namespace vorun
