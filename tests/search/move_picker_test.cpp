// The node's move order without the full list: the single-word quiet test agrees with the
// quiet generator, and the picker gives the moves in the order of the generated, sorted,
// killer-lifted and table-fronted list, on the perft suite and the positions one move later.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "board/attacks.h"
#include "board/bitboard.h"
#include "board/make_move.h"
#include "movegen/generate.h"
#include "movegen/move_check.h"
#include "search/move_picker.h"
#include "search/ordering.h"
#include "support/fixtures.h"

using namespace vorun;
using vorun_test::set_position;
using vorun_test::suite_fens;

namespace {

template <Colour C>
std::vector<Move> full_list(Move_list& list) {
    generate_all<C>(list, bitboard);
    return std::vector<Move>(list.move, list.move + list.count);
}

// Calls check() on the position and on each position one pseudo-legal move later.
template <class Check>
void for_suite_and_children(Check&& check) {
    const std::vector<std::string> fens = suite_fens();
    ASSERT_EQ(fens.size(), 100u) << "perft-suite.epd not found under VORUN_TEST_DATA";
    for (const std::string& fen : fens) {
        SCOPED_TRACE(fen);
        set_position(fen);
        check();
        static Move_list moves;
        auto children = [&](auto colour) {
            constexpr Colour C = decltype(colour)::value;
            const std::vector<Move> words = full_list<C>(moves);
            for (unsigned i = 0; i < words.size(); ++i) {
                make_move<C>(bitboard, static_cast<U8>(i), 0, words.data());
                SCOPED_TRACE(vorun_test::move_text(words[i]));
                check();
                unmake_move<C>(bitboard, static_cast<U8>(i), 0, words.data());
            }
        };
        if (bitboard.colour_move == white) children(std::integral_constant<Colour, white>{});
        else children(std::integral_constant<Colour, black>{});
    }
}

bool is_quiet_type(Move m) {
    const unsigned t = move_type(m);
    return t == quiet_move || t == castle_queen_side || t == castle_king_side;
}

// The quiet words of every suite position for both sides: most are foreign to any one position.
std::vector<Move> quiet_words_of_suite() {
    std::set<Move> words;
    static Move_list list;
    for (const std::string& fen : suite_fens()) {
        set_position(fen);
        for (Move m : full_list<white>(list))
            if (is_quiet_type(m)) words.insert(m);
        for (Move m : full_list<black>(list))
            if (is_quiet_type(m)) words.insert(m);
    }
    return std::vector<Move>(words.begin(), words.end());
}

template <Colour C>
void expect_quiet_test_agrees(const std::vector<Move>& candidates) {
    static Move_list list;
    const std::vector<Move> generated = full_list<C>(list);
    for (Move m : candidates) {
        const bool in_list = std::find(generated.begin(), generated.end(), m) != generated.end();
        ASSERT_EQ(generates_quiet<C>(bitboard, m), in_list) << vorun_test::move_text(m) << " type " << move_type(m);
    }
    for (Move m : generated) {
        if (is_quiet_type(m)) {
            ASSERT_TRUE(generates_quiet<C>(bitboard, m)) << vorun_test::move_text(m);
        }
    }
}

// What the node did before the picker: the full list, sorted, with killers lifted and the
// table move brought to the front.
template <Colour C>
std::vector<Move> reference_order(Move table, Move k1, Move k2) {
    static Move_list list;
    static Killer_table killers;
    generate_all<C>(list, bitboard);
    sort_captures(list);
    killers[0][5] = k1;
    killers[1][5] = k2;
    insert_killers(killers, list, 5, (list.capture_count >= 1 && list.sort_value[0] >= 0) ? 1 : 0);
    U8 found = 0;
    if (table != 0) move_to_front(list, table, found);
    return std::vector<Move>(list.move, list.move + list.count);
}

template <Colour C>
std::vector<Move> picked_order(Move table, Move k1, Move k2) {
    static Move_list list;
    generate_captures<C>(list, bitboard);
    Move_picker<C> picker(list, bitboard, table, k1, k2);
    std::vector<Move> order;
    for (Move m; (m = picker.next()) != 0;) order.push_back(m);
    return order;
}

// Table moves and killers taken from the list's own captures and quiet moves, its first
// entries (where a lone second killer meets the entry it goes behind), and foreign words.
template <Colour C>
void expect_picker_agrees(Move foreign_quiet, Move foreign_capture) {
    static Move_list list;
    const std::vector<Move> words = full_list<C>(list);
    const unsigned captures = list.capture_count;
    std::vector<Move> choices = {0, foreign_quiet, foreign_capture};
    for (unsigned i : {0u, 1u, captures, captures + 1, static_cast<unsigned>(words.size()) - 1})
        if (i < words.size() && std::find(choices.begin(), choices.end(), words[i]) == choices.end())
            choices.push_back(words[i]);
    for (Move table : choices)
        for (Move k1 : choices)
            for (Move k2 : choices) {
                if (k1 == k2 && k1 != 0) continue; // the killer update never leaves two equal killers
                ASSERT_EQ(picked_order<C>(table, k1, k2), reference_order<C>(table, k1, k2))
                    << "table " << vorun_test::move_text(table) << " killers " << vorun_test::move_text(k1) << ' '
                    << vorun_test::move_text(k2);
            }
}

} // namespace

TEST(MoveCheck, QuietTestAgreesWithTheGenerator) {
    const std::vector<Move> candidates = quiet_words_of_suite();
    ASSERT_GT(candidates.size(), 1000u);
    for_suite_and_children([&] {
        expect_quiet_test_agrees<white>(candidates);
        expect_quiet_test_agrees<black>(candidates);
    });
}

TEST(MoveCheck, FullListBound) {
    // The start position's side is far from the last slot; a side of queens may not be.
    set_position("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
    EXPECT_TRUE(list_never_full<white>(bitboard));
    set_position("1Q1QQQ1b/1Q4QQ/Q3Q2p/Q1Q4Q/Q4Q1Q/b2Q3Q/QQ4Q1/KqQQQnQk w - - 0 1");
    EXPECT_FALSE(list_never_full<white>(bitboard));
    EXPECT_TRUE(list_never_full<black>(bitboard));
}

TEST(MovePicker, OrderEqualsTheOrderedFullList) {
    // A quiet word and an en passant word that the suite positions do not hold.
    const Move foreign_quiet = make_move_word(0, quiet_move, a1, h8, queen);
    const Move foreign_capture = make_move_word(pawn, en_passant_move, 33, 42, pawn);
    for_suite_and_children([&] {
        if (bitboard.colour_move == white) expect_picker_agrees<white>(foreign_quiet, foreign_capture);
        else expect_picker_agrees<black>(foreign_quiet, foreign_capture);
    });
}

TEST(MovePicker, ListNearItsLastSlot) {
    // Nearly a full list: the picker generates the quiet moves before it tests a quiet word,
    // and searches them.
    set_position("1Q1QQQ1b/1Q4QQ/Q3Q2p/Q1Q4Q/Q4Q1Q/b2Q3Q/QQ4Q1/KqQQQnQk w - - 0 1");
    static Move_list list;
    ASSERT_EQ(full_list<white>(list).size(), 254u);
    expect_picker_agrees<white>(make_move_word(0, quiet_move, a1, h8, queen),
                                make_move_word(pawn, en_passant_move, 33, 42, pawn));
}
