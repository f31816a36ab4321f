// Alpha-beta nodes: mate and stalemate by ply, repetitions before the table, the horizon and
// the last ply, the stop flag and the input poll, the null-move conditions, cut-off killers.
#include <gtest/gtest.h>

#include <string>

#include "board/bitboard.h"
#include "board/make_move.h"
#include "board/zobrist.h"
#include "hash/hash.h"
#include "movegen/generate.h"
#include "search/alpha_beta.h"
#include "search/ordering.h"
#include "search/pv.h"
#include "search/quiescence.h"
#include "search/score.h"
#include "search/search_state.h"
#include "support/fixtures.h"
#include "support/waiting_input.h"
#include "io/input.h"

using namespace vorun;

namespace {

constexpr int inf = INFINITE_SCORE;

// A position as a search finds it at `ply`: an empty table, no killers, a fresh control
// record, and the path keys of a new search with this position at `ply`.
void prepare(const std::string& line, U8 ply) {
    vorun_test::set_position_line(line);
    compute_hash_key(zobrist);
    if (hash.p_hash_moves == nullptr) hash.init_hash();
    hash.clear_hash();
    hash.hash_age = 1;
    for (auto& row : killer)
        for (Move& k : row) k = 0;
    search_state.stop = 0;
    search_state.poll_count = 0;
    search_state.nodes = 0;
    search_state.null_move_allowed = 1;
    search_state.time_limit = -15;
    for (int i = 0; i < ply_slots; ++i) zobrist.path_key[i] = static_cast<U64>(i);
    zobrist.path_key[ply] = bitboard.hash_key;
}

void prepare_fen(const std::string& fen, U8 ply) { prepare("position fen " + fen, ply); }

int search(int alpha, int beta, U8 depth, U8 ply, U8 pv, U8 in_check = 0, int last_move_type = quiet_move) {
    return bitboard.colour_move == white ? alpha_beta_white(alpha, beta, depth, ply, last_move_type, pv, in_check, 0)
                                         : alpha_beta_black(alpha, beta, depth, ply, last_move_type, pv, in_check, 0);
}

const Hash_entry& entry_of(U64 key) { return hash.p_hash_moves[key & hash.hash_mask]; }
bool score_stored(U64 key) { return entry_of(key).score_lock == static_cast<U32>(key >> 32); }

// A current path of recognisable moves, so that a published line shows where it came from.
Move path_move(unsigned ply) { return make_move_word(0, quiet_move, ply, ply + 8, knight); }
void mark_path() {
    for (unsigned p = 0; p < ply_slots; ++p) pv_store.current_line.moves[p] = path_move(p);
    pv_store.best_line.count = 77;
    pv_store.best_line.score_move = 424242;
}

const char* const white_mated = "6k1/8/8/8/8/8/5PPP/r5K1 w - - 0 1";
const char* const black_mated = "R5k1/5ppp/8/8/8/8/8/6K1 b - - 0 1";
const char* const white_stalemated = "7k/8/8/8/8/8/5q2/7K w - - 0 1";
const char* const black_stalemated = "7k/5Q2/6K1/8/8/8/8/8 b - - 0 1";

TEST(AlphaBeta, MateAndStalemateScoreByPlyAndAreNotStored) {
    const struct {
        const char* fen;
        U8 ply;
        int score;
    } cases[] = {
        {white_mated, 1, -999000}, {white_mated, 3, -997000}, {white_mated, 8, -992000},
        {black_mated, 1, 999000},  {black_mated, 3, 997000},  {black_mated, 8, 992000},
        {white_stalemated, 3, 0},  {black_stalemated, 3, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.fen) + " at ply " + std::to_string(c.ply));
        prepare_fen(c.fen, c.ply);
        const U64 key = bitboard.hash_key;
        for (const U8 pv : {U8{0}, U8{1}}) {
            mark_path();
            // In check is what the parent would pass; four plies left keep razoring out of the way.
            const U8 in_check = c.score != 0 ? 1 : 0;
            EXPECT_EQ(search(-inf, inf, static_cast<U8>(c.ply + 4), c.ply, pv, in_check), c.score);
            EXPECT_FALSE(score_stored(key));
            EXPECT_EQ(bitboard.hash_key, key);
            if (pv) {
                // The line ends here: the path to this node with the mate or draw score.
                EXPECT_EQ(pv_store.best_line.count, c.ply);
                EXPECT_EQ(pv_store.best_line.score_move, c.score);
                EXPECT_EQ(pv_store.best_line.moves[c.ply - 1], path_move(c.ply - 1u));
            } else {
                EXPECT_EQ(pv_store.best_line.count, 77); // only PV nodes publish
            }
        }
    }
}

// White a pawn up, so that the static score is far from the draw score; the knights go out
// and back, so the position now stands where it stood four plies earlier.
const char* const knights_out_and_back = "position fen 4k1n1/8/8/8/8/8/4P3/4K1N1 w - - 0 1 moves g1f3 g8f6 f3g1 f6g8";

TEST(AlphaBeta, RepetitionIsADrawBeforeTheTableIsAsked) {
    // Path repetition at ply 4: the position equals the root of the path.
    prepare(knights_out_and_back, 4);
    const U64 key = bitboard.hash_key;
    zobrist.path_key[0] = key;
    Move_list list{};
    list.move[0] = make_move_word(0, quiet_move, 12, 20, pawn);
    list.count = 1;
    hash.save_best_hash_move(0, key, list, 5000, cut_off_score, 0, 40); // would decide any window below 5000
    ASSERT_EQ(hash.look_hash_score_white(key, 4, 10, 0, 100), 5000);

    mark_path();
    EXPECT_EQ(search(0, 100, 10, 4, 0), 0);
    EXPECT_EQ(pv_store.best_line.count, 77);
    EXPECT_EQ(search(-inf, inf, 10, 4, 1), 0);
    EXPECT_EQ(pv_store.best_line.count, 4);
    EXPECT_EQ(pv_store.best_line.score_move, 0);
    EXPECT_EQ(pv_store.best_line.moves[3], path_move(3));

    // Without the repetition the same entry answers a node off the principal variation.
    zobrist.path_key[0] = 0;
    EXPECT_EQ(search(0, 100, 10, 4, 0), 5000);
}

TEST(AlphaBeta, RepetitionOfAGamePositionAtAShallowPly) {
    // The root is the position after the four moves; the root move g1f3 brings back game position 1.
    prepare(std::string(knights_out_and_back) + " g1f3", 1);
    zobrist.game_key_count = 4;
    ASSERT_EQ(zobrist.game_key[1], bitboard.hash_key);
    EXPECT_EQ(search(-inf, inf, 6, 1, 1), 0);
    EXPECT_EQ(pv_store.best_line.count, 1);
}

TEST(AlphaBeta, HorizonAndLastPlyAnswerWithTheQuiescenceScore) {
    const struct {
        U8 depth, ply;
    } cases[] = {{4, 4}, {2, 4}, {120, 100}};
    for (const auto& c : cases) {
        SCOPED_TRACE("depth " + std::to_string(c.depth) + " ply " + std::to_string(c.ply));
        prepare(knights_out_and_back, c.ply);
        zobrist.path_key[c.ply - 4] = bitboard.hash_key; // a repetition is not looked for here
        const int expected = quiescence_white(-inf, inf, c.ply, 0);
        ASSERT_NE(expected, 0);
        EXPECT_EQ(search(-inf, inf, c.depth, c.ply, 0), expected);
        EXPECT_EQ(search_state.nodes, 0u);
        EXPECT_FALSE(score_stored(bitboard.hash_key));
    }
}

TEST(AlphaBeta, StopReturnsZeroFromWhiteNodesOnlyAndStoresNothing) {
    prepare_fen(white_mated, 3);
    search_state.stop = 1;
    EXPECT_EQ(search(-inf, inf, 5, 3, 1, 1), 0);
    EXPECT_EQ(search_state.poll_count, 0); // returned before the poll step

    prepare_fen(black_mated, 3);
    search_state.stop = 1;
    EXPECT_EQ(search(-inf, inf, 5, 3, 1, 1), 997000);

    // A black node with moves searches them all; its white children answer 0, and the
    // result, built on those zeros, is not stored.
    prepare_fen("4k3/8/8/3q4/8/8/8/4K3 b - - 0 1", 3);
    const U64 key = bitboard.hash_key;
    search_state.stop = 1;
    EXPECT_EQ(search(-inf, inf, 6, 3, 1), 0);
    EXPECT_GT(search_state.nodes, 20u);
    EXPECT_FALSE(score_stored(key));
    EXPECT_EQ(entry_of(key).move_lock, 0u);

    // At its horizon a black node still answers with its quiescence score.
    const int expected = quiescence_black(-inf, inf, 3, 0);
    EXPECT_EQ(search(-inf, inf, 3, 3, 0), expected);
    EXPECT_LT(expected, -1000);
}

TEST(Poll, WhiteNodesLookAtTheInputEveryFiftyThousandAndFirstEntry) {
    const char* const white_fen = "4k3/8/8/3p4/4P3/8/8/4K3 w - - 0 1";
    const struct {
        const char* fen;
        U16 count_before;
        const char* waiting;
        double time_limit;
        U8 stop_after;
        U16 count_after;
    } cases[] = {
        {white_fen, 50000, "stop\n", -15, 0, 50001},
        {white_fen, 50001, "stop\n", -15, 1, 1},
        {white_fen, 50001, "stop \n", -15, 0, 1},
        {white_fen, 50001, "stop\r\n", -15, 1, 1},   // a Windows host's line end
        {white_fen, 50001, "stop\r\r\n", -15, 0, 1}, // only the CR before the line feed goes
        {white_fen, 50001, "isready\nstop\n", -15, 0, 1}, // one line per poll
        {white_fen, 50001, "", 0, 0, 1},                    // a limit of 0 is no limit
        {white_fen, 50001, "", 0.005, 1, 1},                // elapsed counts as at least 0.01
        {"4k3/8/8/3p4/4P3/8/8/4K3 b - - 0 1", 50001, "stop\n", 0.005, 0, 50001}, // black nodes never poll
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.fen) + " count " + std::to_string(c.count_before) + " input \"" + c.waiting + "\"");
        prepare_fen(c.fen, 2);
        vorun_test::Waiting_input input(c.waiting);
        search_state.poll_count = c.count_before;
        search_state.time_limit = c.time_limit;
        clock_start = processor_time_us();
        const int expected = bitboard.colour_move == white ? quiescence_white(-inf, inf, 2, 0)
                                                           : quiescence_black(-inf, inf, 2, 0);
        ASSERT_NE(expected, 0);
        // The node that polled goes on to its own result; the flag acts from the next white node.
        EXPECT_EQ(search(-inf, inf, 2, 2, 0), expected);
        EXPECT_EQ(search_state.stop, c.stop_after);
        EXPECT_EQ(search_state.poll_count, c.count_after);
        if (c.stop_after == 1) {
            EXPECT_EQ(search(-inf, inf, 2, 2, 0), 0);
        }
    }
}

// The input's end stops only a search that would wait for a command; a last line without its
// line feed is still read first.
TEST(Poll, EndOfInputStopsOnlyASearchThatWaitsForACommand) {
    const struct {
        const char* waiting;
        bool waits;
        U8 stop_after_first, stop_after_second;
    } cases[] = {
        {"isready\n", false, 0, 0},
        {"isready\n", true, 0, 1},
        {"", true, 1, 1},
        {"stop", false, 1, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("input \"") + c.waiting + "\", waits " + (c.waits ? "yes" : "no"));
        vorun_test::Waiting_input input(c.waiting);
        search_state.stop = 0;
        search_state.time_limit = 0;
        search_waits_for_command = c.waits;
        poll_input();
        EXPECT_EQ(search_state.stop, c.stop_after_first);
        poll_input();
        EXPECT_EQ(search_state.stop, c.stop_after_second);
    }
    search_waits_for_command = false;
}

struct Null_case {
    const char* what;
    int alpha, beta;
    U8 depth, ply;
    int last_move_type;
    U8 pv, in_check, null_done, allowed;
    bool cuts;
};

// White a queen up passes; black, to move after the pass, cannot reach the bound.
TEST(NullMove, ConditionsAndTheBoundReturned) {
    const Null_case base = {"base", -1, 0, 7, 2, quiet_move, 0, 0, 0, 1, true};
    auto with = [&](const char* what, auto change) {
        Null_case c = base;
        c.what = what;
        change(c);
        return c;
    };
    const Null_case cases[] = {
        base,
        with("after en passant", [](Null_case& c) { c.last_move_type = en_passant_move; }),
        with("after a capturing promotion", [](Null_case& c) { c.last_move_type = capture_promote_queen; }),
        with("horizon 4, remaining 2", [](Null_case& c) { c.depth = 4, c.ply = 2; }),
        with("horizon 4 at the root", [](Null_case& c) { c.depth = 4, c.ply = 0; }),
        with("horizon 3", [](Null_case& c) { c.depth = 3, c.ply = 0, c.cuts = false; }),
        with("one ply left", [](Null_case& c) { c.depth = 8, c.ply = 7, c.cuts = false; }),
        with("after a plain capture", [](Null_case& c) { c.last_move_type = capture_move, c.cuts = false; }),
        with("principal variation", [](Null_case& c) { c.pv = 1, c.cuts = false; }),
        with("in check", [](Null_case& c) { c.in_check = 1, c.cuts = false; }),
        with("below a null move", [](Null_case& c) { c.null_done = 1, c.cuts = false; }),
        with("not allowed", [](Null_case& c) { c.allowed = 0, c.cuts = false; }),
        with("bound out of reach", [](Null_case& c) { c.alpha = 5000, c.beta = 5001, c.cuts = false; }),
    };
    for (const Null_case& c : cases) {
        SCOPED_TRACE(c.what);
        prepare_fen("4k3/8/8/3pP3/8/8/8/3QK3 w - d6 0 1", c.ply);
        Bitboard before;
        copy_bitboard(before, bitboard);
        search_state.null_move_allowed = c.allowed;
        const int score = null_move_white(c.alpha, c.beta, c.depth, c.ply, c.last_move_type, c.pv, c.in_check,
                                          c.null_done, static_cast<U8>(c.ply + 1), bitboard.hash_key);
        EXPECT_EQ(score, c.cuts ? c.beta : NO_VALUE);
        EXPECT_EQ(search_state.nodes, 0u); // nothing below the pass is counted
        EXPECT_EQ(bitboard.hash_key, before.hash_key);
        EXPECT_EQ(bitboard.colour_move, white);
        EXPECT_EQ(bitboard.taking_passage_yes, 1);
        EXPECT_EQ(bitboard.taking_passage_x, 3);
        EXPECT_EQ(bitboard.taking_passage_y, 5);
    }
}

TEST(NullMove, BlackReturnsAlpha) {
    const struct {
        int alpha, beta;
        U8 depth, ply, pv;
        int expected;
    } cases[] = {{0, 1, 7, 2, 0, 0}, {-5001, -5000, 7, 2, 0, NO_VALUE}, {0, 1, 7, 2, 1, NO_VALUE}};
    for (const auto& c : cases) {
        prepare_fen("3qk3/8/8/8/8/8/8/4K3 b - - 0 1", c.ply);
        const U64 key = bitboard.hash_key;
        EXPECT_EQ(null_move_black(c.alpha, c.beta, c.depth, c.ply, quiet_move, c.pv, 0, 0, static_cast<U8>(c.ply + 1),
                                  key),
                  c.expected);
        EXPECT_EQ(bitboard.hash_key, key);
        EXPECT_EQ(bitboard.colour_move, black);
    }
}

// With six or more plies left the cut is verified by a shallower search of the same side,
// whose moves are counted; with five it is not, and the moves below the pass never are.
// A queen up, the verification of the shallow cases ends in futility before any move; four
// free developing moves leave the material level, so it searches.
TEST(NullMove, VerifiedOnlyWithSixPliesOrMoreLeft) {
    const char* const developed_white = "rnbqkbnr/pppppppp/8/8/3PP3/2N2N2/PPP2PPP/R1BQKB1R w KQkq - 0 1";
    const char* const developed_black = "r1bqkb1r/ppp2ppp/2n2n2/3pp3/8/8/PPPPPPPP/RNBQKBNR b KQkq - 0 1";
    const struct {
        const char* fen;
        U8 remaining;
        bool verified;
    } cases[] = {
        {"4k3/8/8/8/8/8/8/3QK3 w - - 0 1", 5, false}, {"4k3/8/8/8/8/8/8/3QK3 w - - 0 1", 9, true},
        {"3qk3/8/8/8/8/8/8/4K3 b - - 0 1", 5, false}, {"3qk3/8/8/8/8/8/8/4K3 b - - 0 1", 9, true},
        {developed_white, 5, false},                  {developed_white, 6, true},
        {developed_black, 5, false},                  {developed_black, 6, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.fen) + " remaining " + std::to_string(c.remaining));
        const U8 ply = 2;
        prepare_fen(c.fen, ply);
        const U8 depth = static_cast<U8>(ply + c.remaining);
        const bool white_node = bitboard.colour_move == white;
        const int score = white_node ? null_move_white(-1, 0, depth, ply, quiet_move, 0, 0, 0, ply + 1, bitboard.hash_key)
                                     : null_move_black(0, 1, depth, ply, quiet_move, 0, 0, 0, ply + 1, bitboard.hash_key);
        EXPECT_EQ(score, 0);
        EXPECT_EQ(search_state.nodes > 0, c.verified);
    }
}

TEST(AlphaBeta, CutOffRecordsAKillerUnlessAPlainCapture) {
    const struct {
        const char* fen;
        int killer_type; // 0: no killer recorded
    } cases[] = {
        {"4k3/8/8/3p4/4P3/8/8/4K3 w - - 0 1", 0},
        {"4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1", en_passant_move},
        {"4k3/P7/8/8/8/8/8/4K3 w - - 0 1", promote_queen},
        {"4k3/8/8/8/8/8/8/4K3 w - - 0 1", quiet_move},
        {"4k3/8/8/8/8/8/8/4K3 b - - 0 1", quiet_move},
        {"4k3/8/8/8/4p3/3P4/8/4K3 b - - 0 1", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fen);
        const U8 ply = 2;
        prepare_fen(c.fen, ply);
        const U64 key = bitboard.hash_key;
        const bool white_node = bitboard.colour_move == white;
        // Any move reaches a bound at the far end; a plain capture as the last move keeps the
        // null move out, so the first move of the list decides.
        const int alpha = white_node ? -inf : inf - 1, beta = white_node ? -inf + 1 : inf;
        const int score = search(alpha, beta, ply + 4, ply, 0, 0, capture_move);
        EXPECT_TRUE(white_node ? score >= beta : score <= alpha);
        EXPECT_EQ(killer[1][ply], 0u);
        if (c.killer_type == 0) {
            EXPECT_EQ(killer[0][ply], 0u);
        } else {
            EXPECT_EQ(static_cast<int>(move_type(killer[0][ply])), c.killer_type);
        }
        ASSERT_TRUE(score_stored(key));
        EXPECT_EQ(entry_of(key).score_flag, cut_off_score);
        EXPECT_EQ(entry_of(key).score, score);
    }
}

// The key of move `m` made from the position of `fen`, updated incrementally.
U64 key_after(const char* fen, Move m) {
    vorun_test::set_position(fen);
    compute_hash_key(zobrist);
    Move_list list{};
    const bool white_moves = bitboard.colour_move == white;
    if (white_moves) generate_all<white>(list, bitboard);
    else generate_all<black>(list, bitboard);
    for (unsigned i = 0; i < list.count; ++i) {
        if (list.move[i] != m) continue;
        const U8 index = static_cast<U8>(i);
        if (white_moves) make_move_white(bitboard, index, 0, list.move);
        else make_move_black(bitboard, index, 0, list.move);
        update_hash_key(zobrist, bitboard.colour_move == white ? black : white, index, list.move, bitboard.undo_state[0]);
        return bitboard.hash_key;
    }
    ADD_FAILURE() << "the move is not generated";
    return 0;
}

// Next to the horizon a move's key is left for later, but a search returns with every path key
// in place: after it, path_key of the child ply holds the key of the last move made at the node.
TEST(AlphaBeta, ReturnsWithTheKeyOfTheLastMoveNextToTheHorizonInPlace) {
    const char* const fens[] = {
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",         // double steps
        "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1", // castling, rights lost
        "4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1",                                  // en passant
        "r3k3/1P6/8/8/8/8/8/4K3 w q - 0 1",                                   // a promotion takes a right
        "r3k2r/8/8/8/8/8/8/4K3 b kq - 0 1",                                   // black castles
    };
    constexpr U8 ply = 3;
    for (const char* fen : fens) {
        for (const bool cut_at_once : {false, true}) {
            SCOPED_TRACE(std::string(fen) + (cut_at_once ? ", first move cuts" : ", every move searched"));
            prepare_fen(fen, ply);
            const bool white_node = bitboard.colour_move == white;
            int alpha = -inf, beta = inf;
            if (cut_at_once) (white_node ? beta : alpha) = white_node ? -inf + 1 : inf - 1;
            pv_store.current_line.moves[ply] = 0;
            search(alpha, beta, ply + 1, ply, 1);
            for (const Deferred_key& d : zobrist.deferred_path_key) EXPECT_EQ(d.move, 0u);
            const U64 child_key = zobrist.path_key[ply + 1];
            EXPECT_EQ(child_key, key_after(fen, pv_store.current_line.moves[ply]));
        }
    }
}

} // namespace
