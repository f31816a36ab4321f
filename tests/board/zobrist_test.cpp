// Zobrist keys: how the piece keys are drawn, the fixed keys each position term adds, and
// the incremental update against the full computation.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "board/attacks.h"
#include "board/bitboard.h"
#include "board/make_move.h"
#include "board/zobrist.h"
#include "movegen/generate.h"
#include "support/fixtures.h"

using namespace vorun;
using vorun_test::move_text;
using vorun_test::set_position;

namespace {

U64 key_of(const std::string& fen) {
    set_position(fen);
    compute_hash_key(zobrist);
    return bitboard.hash_key;
}

Move_list list;

unsigned promotion_piece(char letter) {
    switch (letter) {
    case 'q': return queen;
    case 'r': return rook;
    case 'b': return bishop;
    default: return knight;
    }
}

// Makes the move with this text for the side to move and updates the key incrementally.
void play(const std::string& text, U8 ply) {
    const Colour mover = bitboard.colour_move == white ? white : black;
    if (mover == white) generate_all<white>(list, bitboard);
    else generate_all<black>(list, bitboard);
    // A promotion text names the piece; without one the first matching word is taken.
    const unsigned promotion = text.size() > 4 ? 10u + promotion_piece(text[4]) : 0u;
    for (unsigned i = 0; i < list.count; ++i) {
        const unsigned type = move_type(list.move[i]);
        if (move_text(list.move[i]) != text.substr(0, 4)) continue;
        if (promotion && type != promotion && type != promotion + 10) continue;
        if (mover == white) make_move_white(bitboard, static_cast<U8>(i), ply, list.move);
        else make_move_black(bitboard, static_cast<U8>(i), ply, list.move);
        update_hash_key(zobrist, mover, static_cast<U8>(i), list.move, bitboard.undo_state[ply]);
        return;
    }
    FAIL() << "no move " << text;
}

const auto& piece_key = zobrist.piece_key;

constexpr const char* start_fen = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";

} // namespace

// The keys come from the project's copy of glibc's unseeded rand(), so that every platform
// draws the same ones; here, on glibc, the copy must agree with the real thing.
TEST(Keys, GeneratorRepeatsTheUnseededCLibrarySequence) {
    Glibc_random copy;
    std::srand(1); // the sequence an unseeded generator starts with
    for (int i = 0; i < 1000000; ++i) ASSERT_EQ(copy.next(), std::rand()) << "draw " << i;
}

TEST(Keys, DrawnFiveAtATimeInTableOrder) {
    set_position(start_fen); // draws the keys of the test program if nothing has yet
    const Zobrist saved = zobrist;
    Glibc_random sequence = key_random;

    auto next_key = [&sequence] {
        U64 r[5];
        for (U64& v : r) v = static_cast<U64>(sequence.next());
        return r[0] ^ (r[1] << 15) ^ (r[2] << 31) ^ (r[3] << 47) ^ (r[4] << 59);
    };
    init_keys();
    for (int colour = 0; colour < 2; ++colour) {
        for (int square = 0; square < 64; ++square) EXPECT_EQ(piece_key[colour][0][square], 0u);
        for (int type = 1; type <= 6; ++type)
            for (int square = 0; square < 64; ++square)
                ASSERT_EQ(piece_key[colour][type][square], next_key()) << colour << " " << type << " " << square;
    }
    // A second draw continues the sequence instead of repeating the table.
    const U64 first = piece_key[0][1][0];
    init_keys();
    EXPECT_NE(piece_key[0][1][0], first);
    EXPECT_EQ(piece_key[0][1][0], next_key());

    zobrist = saved;
}

TEST(Keys, FixedKeysOfSideCastlingAndEnPassant) {
    struct Case {
        const char* with;
        const char* without;
        U64 difference;
    };
    const U64 passage = 0xa3853b80f17f58eeull, passage_x = 0x5b23e522e4b1b4efull, passage_y = 0x934e1de72d36d310ull;
    const Case cases[] = {
        {start_fen, "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR b KQkq - 0 1", 0x7c0228dd624ec390ull},
        {"r3k2r/8/8/8/8/8/8/R3K2R b K - 0 1", "r3k2r/8/8/8/8/8/8/R3K2R b - - 0 1", 0xb3598055ce64a656ull},
        {"r3k2r/8/8/8/8/8/8/R3K2R b Q - 0 1", "r3k2r/8/8/8/8/8/8/R3K2R b - - 0 1", 0x12a8f886af9418c2ull},
        {"r3k2r/8/8/8/8/8/8/R3K2R b k - 0 1", "r3k2r/8/8/8/8/8/8/R3K2R b - - 0 1", 0x1877b67e57a764d5ull},
        {"r3k2r/8/8/8/8/8/8/R3K2R b q - 0 1", "r3k2r/8/8/8/8/8/8/R3K2R b - - 0 1", 0xd4490ad346f14431ull},
        {"4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1", "4k3/8/8/3pP3/8/8/8/4K3 w - - 0 1",
         passage ^ (3 ^ passage_x) ^ (5 ^ passage_y)},
        {"4k3/8/8/8/3pP3/8/8/4K3 b - e3 0 1", "4k3/8/8/8/3pP3/8/8/4K3 b - - 0 1",
         passage ^ (4 ^ passage_x) ^ (2 ^ passage_y)},
    };
    for (const Case& c : cases) EXPECT_EQ(key_of(c.with) ^ key_of(c.without), c.difference) << c.with;

    // Before the first draw the key holds only these terms.
    const Zobrist saved = zobrist;
    for (auto& colour : zobrist.piece_key)
        for (auto& type : colour)
            for (U64& key : type) key = 0;
    EXPECT_EQ(key_of(start_fen), side_key ^ castling_K_key ^ castling_Q_key ^ castling_k_key ^ castling_q_key);
    EXPECT_EQ(key_of("4k3/8/8/8/8/8/8/4K3 b - - 0 1"), 0u);
    zobrist = saved;
}

TEST(Keys, WhatEachMoveChanges) {
    const U64 start = key_of(start_fen);
    play("e2e4", 0);
    // e4 drops the side key, keeps the rights and adds the en passant term of e3.
    EXPECT_EQ(bitboard.hash_key ^ start,
              piece_key[white][pawn][12] ^ piece_key[white][pawn][28] ^ side_key ^ passage_term(4, 2));

    key_of(start_fen);
    play("g1f3", 0);
    EXPECT_EQ(bitboard.hash_key ^ start, piece_key[white][knight][g1] ^ piece_key[white][knight][21] ^ side_key);

    // The first king move takes both rights once; a later one, with none left, none.
    U64 before = key_of("r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1");
    play("e1e2", 0);
    EXPECT_EQ(bitboard.hash_key ^ before,
              piece_key[white][king][e1] ^ piece_key[white][king][12] ^ side_key ^ castling_K_key ^ castling_Q_key);
    play("e8e7", 1);
    before = bitboard.hash_key;
    play("e2e3", 2);
    EXPECT_EQ(bitboard.hash_key ^ before, piece_key[white][king][12] ^ piece_key[white][king][20] ^ side_key);
}

TEST(Keys, IncrementalUpdatesAgreeWithTheFullKeyAfterAGame) {
    // Double steps, en passant, a capturing promotion that takes a right, castling both ways.
    const std::vector<std::string> game = {"e2e4",  "d7d5", "e4e5", "f7f5", "e5f6", "g8h6", "f6g7", "b8c6",
                                           "g7h8q", "c8e6", "g1f3", "d8d7", "f1e2", "e8c8", "e1g1"};
    key_of(start_fen);
    for (std::size_t i = 0; i < game.size(); ++i) play(game[i], static_cast<U8>(i));
    const U64 incremental = bitboard.hash_key;
    EXPECT_EQ(bitboard.castling_K + bitboard.castling_Q + bitboard.castling_k + bitboard.castling_q, 0);
    compute_hash_key(zobrist);
    EXPECT_EQ(incremental, bitboard.hash_key);
    EXPECT_EQ(incremental, key_of("2kr1b1Q/pppqp2p/2n1b2n/3p4/8/5N2/PPPPBPPP/RNBQ1RK1 b - - 0 1"));
}

namespace {


void make_index(Colour mover, unsigned index, U8 ply) {
    if (mover == white) make_move_white(bitboard, static_cast<U8>(index), ply, list.move);
    else make_move_black(bitboard, static_cast<U8>(index), ply, list.move);
}

void unmake_index(Colour mover, unsigned index, U8 ply) {
    if (mover == white) unmake_move_white(bitboard, static_cast<U8>(index), ply, list.move);
    else unmake_move_black(bitboard, static_cast<U8>(index), ply, list.move);
}

} // namespace

// A key left for later is formed from its record alone, whatever was made at its ply since: in
// the search, often a quiescence node's captures. Every move of the suite positions and of a
// playout from each, so that castling, rights lost by king, rook and capture, double steps, en
// passant and promotions all occur.
TEST(Keys, ADeferredKeyEqualsTheFullKey) {
    constexpr U8 ply = 7;
    constexpr unsigned slot = ply + 1;
    Deferred_key& deferred = zobrist.deferred_path_key[slot];
    unsigned seed = 12345, formed = 0;
    for (const std::string& fen : vorun_test::suite_fens()) {
        SCOPED_TRACE(fen);
        key_of(fen);
        for (int step = 0; step < 16; ++step) {
            const Colour mover = bitboard.colour_move == white ? white : black;
            if (mover == white) generate_all<white>(list, bitboard);
            else generate_all<black>(list, bitboard);
            const U64 key = bitboard.hash_key;
            std::vector<unsigned> legal;
            for (unsigned i = 0; i < list.count; ++i) {
                make_index(mover, i, ply);
                const bool own_king_safe = mover == white ? !king_in_check<white>(bitboard) : !king_in_check<black>(bitboard);
                defer_path_key(deferred, bitboard, list.move[i]);
                compute_hash_key(zobrist);
                const U64 full = bitboard.hash_key;
                bitboard.hash_key = key;
                unmake_index(mover, i, ply);
                complete_deferred_key(deferred, bitboard, key);
                const unsigned other = i == 0 ? list.count - 1 : 0;
                make_index(mover, other, ply);
                unmake_index(mover, other, ply);
                zobrist.path_key[slot] = 0;
                settle_path_key(zobrist, slot);
                EXPECT_EQ(zobrist.path_key[slot], full) << move_text(list.move[i]);
                EXPECT_EQ(deferred.move, 0u);
                ++formed;
                if (own_king_safe) legal.push_back(i);
            }
            if (legal.empty()) break;
            seed = seed * 1103515245u + 12345u;
            const unsigned chosen = legal[(seed >> 16) % legal.size()];
            const U8 playout_ply = static_cast<U8>(20 + step);
            make_index(mover, chosen, playout_ply);
            update_hash_key(zobrist, mover, static_cast<U8>(chosen), list.move, bitboard.undo_state[playout_ply]);
        }
    }
    EXPECT_GT(formed, 10000u);
}
