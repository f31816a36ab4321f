// The repetition test in both regimes: plies 1 to 3 against the game before the root,
// deeper plies against the search path only.
#include <gtest/gtest.h>

#include <string>

#include "board/make_move.h"
#include "board/zobrist.h"
#include "movegen/generate.h"
#include "search/repetition.h"
#include "support/fixtures.h"

using namespace vorun;

namespace {

// The root as a search starts it: placeholders everywhere, the root's key at ply 0.
void start_path() {
    for (int p = 0; p < ply_slots; ++p) zobrist.path_key[p] = static_cast<U64>(p);
    zobrist.path_key[0] = bitboard.hash_key;
}

// Plays the move named by its squares at `ply` and records the key of the position reached.
void play(const std::string& text, U8 ply) {
    static Move_list list;
    const unsigned origin = (text[0] - 'a') + 8 * (text[1] - '1');
    const unsigned target = (text[2] - 'a') + 8 * (text[3] - '1');
    const bool white_moves = bitboard.colour_move == white;
    if (white_moves) generate_all<white>(list, bitboard);
    else generate_all<black>(list, bitboard);
    for (unsigned i = 0; i < list.count; ++i) {
        if (from(list.move[i]) != origin || to(list.move[i]) != target) continue;
        if (white_moves) make_move<white>(bitboard, static_cast<U8>(i), ply, list.move);
        else make_move<black>(bitboard, static_cast<U8>(i), ply, list.move);
        compute_hash_key(zobrist);
        zobrist.path_key[ply + 1] = bitboard.hash_key;
        return;
    }
    FAIL() << "no move " << text;
}

std::string shuffle_line(int texts) {
    const char* const shuffle[] = {"g1f3", "g8f6", "f3g1", "f6g8"};
    std::string line = "position startpos moves";
    for (int i = 0; i < texts; ++i) line += std::string(" ") + shuffle[i % 4];
    return line;
}

TEST(Repetition, KnightShuffleRepeatsTheGameThenThePath) {
    // The same shuffle after four texts and after 1,200, where the history has dropped its oldest entries.
    for (const int texts : {4, 1200}) {
        SCOPED_TRACE(texts);
        vorun_test::set_position_line(shuffle_line(texts));
        const int count = zobrist.game_key_count;
        EXPECT_EQ(count, texts < game_key_slots ? texts : game_key_slots - 1);
        EXPECT_EQ(zobrist.game_key[count], zobrist.game_key[count - 4]);
        start_path();
        const char* const line[] = {"g1f3", "g8f6", "f3g1", "f6g8"};
        for (U8 ply = 1; ply <= 4; ++ply) {
            play(line[ply - 1], static_cast<U8>(ply - 1));
            EXPECT_EQ(is_repetition(ply), 1) << "ply " << int{ply};
        }
        EXPECT_EQ(zobrist.path_key[4], zobrist.path_key[0]);
    }
}

TEST(Repetition, GamePositionRecurringDeepInThePathIsNotReported) {
    // Game: start, Nf3, Nf3 Nf6, Nf6, start, Nc3 (the root, black to move).
    vorun_test::set_position_line("position startpos moves g1f3 g8f6 f3g1 f6g8 b1c3");
    start_path();
    const char* const line[] = {"b8c6", "g1f3", "c6b8", "c3b1"};
    for (U8 ply = 0; ply < 4; ++ply) play(line[ply], ply);
    ASSERT_EQ(zobrist.path_key[4], zobrist.game_key[1]) << "ply 4 stands where the game stood after g1f3";
    EXPECT_EQ(is_repetition(4), 0);
}

TEST(Repetition, DistancesAndRegimes) {
    constexpr U64 key = 0x0123456789abcdefull;
    struct Case {
        const char* what;
        U16 count; // game_key_count
        U8 ply;
        int game_index; // slot of game_key holding the key, -1 for none
        int path_index; // slot of path_key holding the key, -1 for none
        int expected;
    };
    const Case cases[] = {
        {"ply 2 against the root's game position two moves back", 2, 2, 0, -1, 1},
        {"fewer than four positions behind ply 3", 0, 3, 0, -1, 0},
        {"four positions behind ply 3", 1, 3, 0, -1, 1},
        {"distance 2 in the game", 5, 1, 4, -1, 0},
        {"distance 3 in the game", 5, 1, 3, -1, 0},
        {"distance 4 in the game", 5, 1, 2, -1, 1},
        {"distance 6 in the game", 5, 1, 0, -1, 1},
        {"the game's last slots behind ply 3", 999, 3, 998, -1, 1},
        {"ply 3 ignores the path", 5, 3, -1, 0, 0},
        {"ply 4 against the root", 5, 4, -1, 0, 1},
        {"ply 4 ignores the game", 5, 4, 3, -1, 0},
        {"distance 2 on the path", 5, 6, -1, 4, 0},
        {"distance 3 on the path", 5, 6, -1, 3, 0},
        {"distance 4 on the path", 5, 6, -1, 2, 1},
        {"distance 6 on the path", 5, 6, -1, 0, 1},
        {"the deepest ply", 5, max_ply, -1, max_ply - 8, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        clear_game_keys();
        zobrist.game_key_count = c.count;
        for (int p = 0; p < ply_slots; ++p) zobrist.path_key[p] = static_cast<U64>(p);
        zobrist.path_key[c.ply] = key;
        if (c.game_index >= 0) zobrist.game_key[c.game_index] = key;
        if (c.path_index >= 0) zobrist.path_key[c.path_index] = key;
        EXPECT_EQ(is_repetition(c.ply), c.expected);
    }
}

TEST(Repetition, HistoryHelpers) {
    zobrist.game_key_count = 7;
    clear_game_keys();
    EXPECT_EQ(zobrist.game_key_count, 7) << "clearing leaves the count alone";
    for (int i = 0; i < game_key_slots; ++i) ASSERT_EQ(zobrist.game_key[i], static_cast<U64>(i));
    store_game_key(42, 999);
    EXPECT_EQ(zobrist.game_key[999], 42u);
    EXPECT_EQ(zobrist.game_key_count, 999);
}

} // namespace
