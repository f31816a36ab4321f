// Generation order, move words and sort values of both generators, which perft cannot see,
// and the 255-entry cap of the list.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "board/bitboard.h"
#include "movegen/generate.h"
#include "support/fixtures.h"

using namespace vorun;
using vorun_test::move_text;
using vorun_test::set_position;

namespace {

constexpr int untouched = 0x5eed; // written into every slot before generating

void prefill(Move_list& list) {
    for (int i = 0; i < move_list_capacity; ++i) {
        list.move[i] = 0xffffffffu;
        list.sort_value[i] = untouched;
    }
    list.capture_count = list.count = 77;
}

Move_list captures_of_side_to_move() {
    Move_list list;
    prefill(list);
    if (bitboard.colour_move == white) generate_captures_white(list, bitboard);
    else generate_captures_black(list, bitboard);
    return list;
}

Move_list all_of_side_to_move() {
    Move_list list = captures_of_side_to_move();
    if (bitboard.colour_move == white) generate_quiet_white(list, bitboard);
    else generate_quiet_black(list, bitboard);
    return list;
}

std::vector<std::string> texts(const Move_list& list, unsigned first, unsigned end) {
    std::vector<std::string> out;
    for (unsigned i = first; i < end; ++i) out.push_back(move_text(list.move[i]));
    return out;
}

struct Entry {
    Move word;
    int sort;
    bool operator==(const Entry&) const = default;
};

void PrintTo(const Entry& e, std::ostream* os) {
    *os << move_text(e.word) << " type " << move_type(e.word) << " captured " << captured(e.word) << " piece "
        << piece(e.word) << " sort " << e.sort;
}

std::vector<Entry> entries(const Move_list& list, unsigned first, unsigned end) {
    std::vector<Entry> out;
    for (unsigned i = first; i < end; ++i) out.push_back({list.move[i], list.sort_value[i]});
    return out;
}

constexpr const char* start_fen = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";

} // namespace

TEST(GenerateOrder, StartPositionWhite) {
    set_position(start_fen);
    const Move_list list = all_of_side_to_move();
    EXPECT_EQ(list.capture_count, 0);
    const std::vector<std::string> expected = {"b1a3", "b1c3", "g1f3", "g1h3", "a2a3", "a2a4", "b2b3",
                                               "b2b4", "c2c3", "c2c4", "d2d3", "d2d4", "e2e3", "e2e4",
                                               "f2f3", "f2f4", "g2g3", "g2g4", "h2h3", "h2h4"};
    EXPECT_EQ(texts(list, 0, list.count), expected);
    for (unsigned i = 0; i < list.count; ++i) {
        EXPECT_EQ(move_type(list.move[i]), quiet_move);
        EXPECT_EQ(captured(list.move[i]), 0u);
        EXPECT_EQ(list.sort_value[i], untouched) << "slot " << i;
    }
    EXPECT_EQ(piece(list.move[0]), knight);
    EXPECT_EQ(piece(list.move[4]), pawn);
}

TEST(GenerateOrder, StartPositionBlackPushesDoubleStepFirst) {
    set_position("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR b KQkq - 0 1");
    const Move_list list = all_of_side_to_move();
    EXPECT_EQ(list.capture_count, 0);
    const std::vector<std::string> expected = {"b8a6", "b8c6", "g8f6", "g8h6", "a7a5", "a7a6", "b7b5",
                                               "b7b6", "c7c5", "c7c6", "d7d5", "d7d6", "e7e5", "e7e6",
                                               "f7f5", "f7f6", "g7g5", "g7g6", "h7h5", "h7h6"};
    EXPECT_EQ(texts(list, 0, list.count), expected);
    for (unsigned i = 0; i < list.count; ++i) EXPECT_EQ(list.sort_value[i], untouched) << "slot " << i;
}

TEST(GenerateOrder, QueenDirectionsAfterTheKing) {
    set_position("k7/8/8/8/8/8/8/3QK3 w - - 0 1");
    const Move_list list = all_of_side_to_move();
    // clang-format off
    const std::vector<std::string> expected = {
        "e1f1", "e1d2", "e1e2", "e1f2",                         // king, ascending; no castling word
        "d1d2", "d1d3", "d1d4", "d1d5", "d1d6", "d1d7", "d1d8", // north
        "d1a1", "d1b1", "d1c1",                                 // west, still ascending
        "d1e2", "d1f3", "d1g4", "d1h5",                         // north-east
        "d1c2", "d1b3", "d1a4"};                                // north-west
    // clang-format on
    EXPECT_EQ(texts(list, 0, list.count), expected);
}

TEST(GenerateOrder, PiecesInTypeOrderWithinEachSection) {
    // Every kind of piece of both colours can capture and move quietly here.
    set_position("r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1");
    for (int side = 0; side < 2; ++side) {
        const Move_list list = all_of_side_to_move();
        ASSERT_GT(list.capture_count, 0);
        for (unsigned i = 1; i < list.capture_count; ++i)
            EXPECT_LE(piece(list.move[i - 1]), piece(list.move[i])) << "capture slot " << i;
        for (unsigned i = list.capture_count + 1; i < list.count; ++i)
            EXPECT_GE(piece(list.move[i - 1]), piece(list.move[i])) << "quiet slot " << i;
        bitboard.colour_move ^= 1;
    }
}

TEST(GenerateOrder, PawnPushes) {
    struct Case {
        const char* fen;
        std::vector<std::string> moves;
    };
    const Case cases[] = {
        {"4k3/8/8/8/4p3/8/4P3/4K3 w - - 0 1", {"e2e3"}}, // double step blocked on e4
        {"4k3/8/8/8/8/4p3/4P3/4K3 w - - 0 1", {}},       // blocked on e3: nothing
        {"8/4P2k/8/8/8/8/8/K7 w - - 0 1", {}},           // e7e8 is a promotion, not quiet
        {"4k3/8/8/8/8/4P3/8/4K3 w - - 0 1", {"e3e4"}},   // no double step off rank 2
        {"4k3/4p3/8/4P3/8/8/8/4K3 b - - 0 1", {"e7e6"}}, // black blocked on e5
        {"k7/8/8/8/8/8/4p2K/8 b - - 0 1", {}},           // e2e1 is a promotion
    };
    for (const Case& c : cases) {
        set_position(c.fen);
        const Move_list list = all_of_side_to_move();
        std::vector<std::string> pawn_moves;
        for (unsigned i = list.capture_count; i < list.count; ++i)
            if (piece(list.move[i]) == pawn) pawn_moves.push_back(move_text(list.move[i]));
        EXPECT_EQ(pawn_moves, c.moves) << c.fen;
    }
}

TEST(GenerateCaptures, StartPositionHasNone) {
    set_position(start_fen);
    const Move_list list = captures_of_side_to_move();
    EXPECT_EQ(list.capture_count, 0);
    EXPECT_EQ(list.count, 0);
}

TEST(GenerateCaptures, PromotionsQueenFirstPushBeforeCaptures) {
    struct Case {
        const char* fen;
        std::vector<Entry> section;
    };
    const unsigned b7 = 49, b2 = 9;
    auto promotions = [](unsigned f, unsigned t, unsigned victim, unsigned base) {
        std::vector<Entry> out;
        for (unsigned type : {base + queen, base + rook, base + bishop, base + knight})
            out.push_back({make_move_word(victim, type, f, t, pawn), static_cast<int>(type)});
        return out;
    };
    auto join = [](std::vector<Entry> a, const std::vector<Entry>& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    const Case cases[] = {
        {"r6k/1P6/8/8/8/8/8/K7 w - - 0 1", join(promotions(b7, b8, 0, 10), promotions(b7, a8, rook, 20))},
        {"rn5k/1P6/8/8/8/8/8/K7 w - - 0 1", promotions(b7, a8, rook, 20)}, // push blocked on b8
        {"r1b4k/1P6/8/8/8/8/8/K7 w - - 0 1",
         join(join(promotions(b7, b8, 0, 10), promotions(b7, a8, rook, 20)), promotions(b7, c8, bishop, 20))},
        {"k7/8/8/8/8/8/1p6/R6K b - - 0 1", join(promotions(b2, b1, 0, 10), promotions(b2, a1, rook, 20))},
    };
    for (const Case& c : cases) {
        set_position(c.fen);
        const Move_list list = captures_of_side_to_move();
        EXPECT_EQ(list.capture_count, list.count) << c.fen;
        EXPECT_EQ(entries(list, 0, list.count), c.section) << c.fen;
    }
}

TEST(GenerateCaptures, EnPassant) {
    struct Case {
        const char* fen;
        std::vector<Entry> section;
    };
    const Move e5d6 = make_move_word(pawn, en_passant_move, 36, 43, pawn);
    ASSERT_EQ(e5d6, 1u | 5u << 6 | 36u << 12 | 43u << 18 | 1u << 24);
    const Case cases[] = {
        {"4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1", {{e5d6, 5}}},
        {"4k3/8/8/4Pp2/8/8/8/4K3 w - f6 0 1", {{make_move_word(pawn, en_passant_move, 36, 45, pawn), 5}}},
        {"4k3/8/8/8/3pP3/8/8/4K3 b - e3 0 1", {{make_move_word(pawn, en_passant_move, 27, 20, pawn), 5}}},
        {"4k3/8/8/8/2Pp4/8/8/4K3 b - c3 0 1", {{make_move_word(pawn, en_passant_move, 27, 18, pawn), 5}}},
        // The en passant capture follows the pawn's ordinary capture.
        {"4k3/8/5n2/3pP3/8/8/8/4K3 w - d6 0 1", {{make_move_word(knight, capture_move, 36, 45, pawn), 19}, {e5d6, 5}}},
        {"4k3/8/8/P6p/8/8/8/4K3 w - h6 0 1", {}},
        {"4k3/8/8/3pP3/8/8/8/4K3 w - - 0 1", {}},
    };
    for (const Case& c : cases) {
        set_position(c.fen);
        const Move_list list = captures_of_side_to_move();
        EXPECT_EQ(entries(list, 0, list.count), c.section) << c.fen;
    }
}

TEST(GenerateCaptures, EnPassantNeverWrapsRoundTheBoardEdge) {
    // Setup refuses such en passant squares, so the fields are written by hand: each target
    // lies one step of 7 or 9 away, but on the far side of the board.
    struct Case {
        const char* fen;
        U8 yes, x, y;
        std::vector<Entry> section;
    };
    const Case cases[] = {
        {"4k3/8/8/P7/8/8/8/4K3 w - - 0 1", 1, 7, 4, {}}, // a5, target h5 = a5 + 7
        {"4k3/8/8/7P/8/8/8/4K3 w - - 0 1", 1, 0, 6, {}}, // h5, target a7 = h5 + 9
        {"4k3/8/8/8/p7/8/8/4K3 b - - 0 1", 1, 7, 1, {}}, // a4, target h2 = a4 - 9
        {"4k3/8/8/8/7p/8/8/4K3 b - - 0 1", 1, 0, 3, {}}, // h4, target a4 = h4 - 7
        // Only the value 1 offers the capture.
        {"4k3/8/8/3pP3/8/8/8/4K3 w - - 0 1", 2, 3, 5, {}},
        {"4k3/8/8/3pP3/8/8/8/4K3 w - - 0 1", 1, 3, 5, {{make_move_word(pawn, en_passant_move, 36, 43, pawn), 5}}},
    };
    for (const Case& c : cases) {
        set_position(c.fen);
        bitboard.taking_passage_yes = c.yes;
        bitboard.taking_passage_x = c.x;
        bitboard.taking_passage_y = c.y;
        const Move_list list = captures_of_side_to_move();
        EXPECT_EQ(entries(list, 0, list.count), c.section) << c.fen << " " << int(c.yes);
    }
}

TEST(GenerateOrder, SliderDirections) {
    // Each slider is caged by pieces two squares away in every direction, so each direction
    // gives exactly one move; with enemy pieces the cage gives one capture per direction.
    struct Case {
        const char* fen;
        Piece slider;
        bool captures;
        std::vector<std::string> moves;
    };
    const Case cases[] = {
        {"k7/8/1P1P1P2/8/1P1Q1P2/8/1P1P1P2/7K w - - 0 1",
         queen,
         false,
         {"d4d5", "d4c4", "d4d3", "d4e4", "d4e5", "d4c5", "d4c3", "d4e3"}},
        {"k7/8/1P1P1P2/8/1P1R1P2/8/1P1P1P2/7K w - - 0 1", rook, false, {"d4d5", "d4c4", "d4d3", "d4e4"}},
        {"k7/8/1P1P1P2/8/1P1B1P2/8/1P1P1P2/7K w - - 0 1", bishop, false, {"d4e5", "d4c5", "d4c3", "d4e3"}},
        {"k7/8/1n1n1n2/8/1n1Q1n2/8/1n1n1n2/7K w - - 0 1",
         queen,
         true,
         {"d4d6", "d4b4", "d4d2", "d4f4", "d4f6", "d4b6", "d4b2", "d4f2"}},
        {"k7/8/1n1n1n2/8/1n1R1n2/8/1n1n1n2/7K w - - 0 1", rook, true, {"d4d6", "d4b4", "d4d2", "d4f4"}},
        {"k7/8/1n1n1n2/8/1n1B1n2/8/1n1n1n2/7K w - - 0 1", bishop, true, {"d4f6", "d4b6", "d4b2", "d4f2"}},
    };
    for (const Case& c : cases) {
        set_position(c.fen);
        const Move_list list = all_of_side_to_move();
        std::vector<std::string> moves;
        for (unsigned i = 0; i < list.count; ++i)
            if (piece(list.move[i]) == c.slider && (i < list.capture_count) == c.captures)
                moves.push_back(move_text(list.move[i]));
        EXPECT_EQ(moves, c.moves) << c.fen;
    }
}

TEST(GenerateCaptures, SortValuesByVictimThenCheaperAttacker) {
    struct Case {
        const char* fen;
        std::vector<Entry> section;
    };
    const Case cases[] = {
        // Pawn d4 and knight c4 both take the rook on e5: the pawn's capture comes first.
        {"7k/8/8/4r3/2NP4/8/8/K7 w - - 0 1",
         {{make_move_word(rook, capture_move, 27, 36, pawn), 39},
          {make_move_word(rook, capture_move, 26, 36, knight), 38}}},
        // A king left in check is a target like any other piece.
        {"4k3/8/8/8/8/8/8/K3R3 w - - 0 1", {{make_move_word(king, capture_move, e1, e8, rook), 56}}},
        // Queen takes queen, then king takes queen, in piece order.
        {"7k/8/8/8/8/8/1q6/KQ6 w - - 0 1",
         {{make_move_word(queen, capture_move, b1, 9, queen), 45},
          {make_move_word(queen, capture_move, a1, 9, king), 44}}},
        // Bishop directions north-east, north-west, south-west, south-east, then the rook; each
        // direction takes only its nearest piece.
        {"k7/6p1/5p2/p1p5/3B4/p3n3/1p6/R6K w - - 0 1",
         {{make_move_word(pawn, capture_move, 27, 45, bishop), 7},
          {make_move_word(pawn, capture_move, 27, 34, bishop), 7},
          {make_move_word(pawn, capture_move, 27, 9, bishop), 7},
          {make_move_word(knight, capture_move, 27, 20, bishop), 17},
          {make_move_word(pawn, capture_move, a1, 16, rook), 6}}},
    };
    for (const Case& c : cases) {
        set_position(c.fen);
        const Move_list list = captures_of_side_to_move();
        EXPECT_EQ(entries(list, 0, list.count), c.section) << c.fen;
    }
}

TEST(GenerateCaptures, TargetsAreTheLiveOpponentSet) {
    // The quiescence search hides the pawns: the a4 pawn still blocks the queen behind it.
    set_position("q6k/8/8/8/p7/8/8/R6K w - - 0 1");
    EXPECT_EQ(captures_of_side_to_move().count, 1);
    bitboard.all_black_piece &= ~bitboard.black_piece[pawn];
    EXPECT_EQ(captures_of_side_to_move().count, 0);
}

TEST(GenerateCastling, WordsAndSortValuesFollowTheKingSteps) {
    set_position("r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1");
    Move_list list = all_of_side_to_move();
    // Two rook captures, five king steps, then queen side and king side.
    const unsigned castling = list.capture_count + 5u;
    ASSERT_EQ(list.capture_count, 2);
    ASSERT_GE(list.count, castling + 2);
    EXPECT_EQ(list.move[castling], 6u << 24 | 2u << 18 | 4u << 12 | 3u << 6);
    EXPECT_EQ(list.sort_value[castling], 3);
    EXPECT_EQ(list.move[castling + 1], 6u << 24 | 6u << 18 | 4u << 12 | 4u << 6);
    EXPECT_EQ(list.sort_value[castling + 1], 4);
    for (unsigned i = list.capture_count; i < list.count; ++i)
        if (i != castling && i != castling + 1) {
            EXPECT_EQ(list.sort_value[i], untouched) << "slot " << i;
        }

    bitboard.colour_move = black;
    list = all_of_side_to_move();
    ASSERT_GE(list.count, castling + 2);
    EXPECT_EQ(entries(list, castling, castling + 2),
              (std::vector<Entry>{{make_move_word(0, castle_queen_side, e8, c8, king), 3},
                                  {make_move_word(0, castle_king_side, e8, g8, king), 4}}));
}

TEST(GenerateCastling, Conditions) {
    struct Case {
        const char* fen;
        bool queen_side, king_side;
    };
    const Case cases[] = {
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", true, true},
        {"r3k2r/8/8/8/8/8/8/R3K2R w Kkq - 0 1", false, true},
        {"r3k2r/8/8/8/8/8/8/R3K2R w Qkq - 0 1", true, false},
        {"r3k2r/8/8/8/8/8/8/RN2K1NR w KQkq - 0 1", false, false}, // b1 and g1 occupied
        {"r3k2r/8/b7/8/8/8/8/R3K2R w KQkq - 0 1", true, false},   // bishop a6 covers f1
        {"b3k3/8/8/8/8/8/8/R3K2R w KQ - 0 1", true, true},        // bishop a8 covers only h1
        {"1r2k3/8/8/8/8/8/8/R3K2R w KQ - 0 1", true, true},       // rook b8 covers only b1
        {"2r1k3/8/8/8/8/8/8/R3K2R w KQ - 0 1", false, true},      // rook c8 covers c1
        {"4k3/8/8/8/8/8/3p4/R3K2R w KQ - 0 1", false, false},     // pawn d2 covers c1 and e1
        {"4k3/8/8/8/8/8/5p2/R3K2R w KQ - 0 1", false, false},     // pawn f2 covers e1 and g1
        {"4k3/8/8/8/8/4n3/8/R3K2R w KQ - 0 1", false, false},     // knight e3 covers d1 and f1
        {"4k3/8/8/8/8/8/8/R3K1qR w KQ - 0 1", false, false},      // queen g1 in the way, checking along the rank
        {"4r1k1/8/8/8/8/8/8/R3K2R w KQ - 0 1", false, false},     // in check
        {"r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1", true, true},
        {"r3k2r/8/8/8/8/8/8/1R2K2R b KQkq - 0 1", true, true},    // rook b1 covers only b8
        {"r3k2r/8/8/8/8/8/8/2R1K2R b KQkq - 0 1", false, true},   // rook c1 covers c8
        {"r3k2r/5P2/8/8/8/8/8/R3K2R b KQkq - 0 1", false, false}, // pawn f7 covers e8 and g8
        {"r3k2r/8/8/8/8/8/8/R3K1R1 b KQkq - 0 1", true, false},   // rook g1 covers g8
        {"r3k2r/8/8/8/8/8/8/4R2K b kq - 0 1", false, false},      // in check
    };
    for (const Case& c : cases) {
        set_position(c.fen);
        const Move_list list = all_of_side_to_move();
        bool queen_side = false, king_side = false;
        for (unsigned i = 0; i < list.count; ++i) {
            queen_side |= move_type(list.move[i]) == castle_queen_side;
            king_side |= move_type(list.move[i]) == castle_king_side;
        }
        EXPECT_EQ(queen_side, c.queen_side) << c.fen;
        EXPECT_EQ(king_side, c.king_side) << c.fen;
    }
}

TEST(GenerateLimits, SideWithoutPiecesOrKing) {
    // A side with no king gets no king moves and no castling, but the rest of its moves.
    set_position("4k3/8/8/8/8/8/8/R6R w - - 0 1");
    bitboard.castling_K = bitboard.castling_Q = 1;
    Move_list list = all_of_side_to_move();
    EXPECT_EQ(list.capture_count, 0);
    EXPECT_EQ(list.count, 26);
    for (unsigned i = 0; i < list.count; ++i) EXPECT_EQ(piece(list.move[i]), rook);

    set_position("4k3/8/8/8/8/8/8/8 w - - 0 1");
    list = all_of_side_to_move();
    EXPECT_EQ(list.capture_count, 0);
    EXPECT_EQ(list.count, 0);
}

TEST(GenerateLimits, NoWriteBeyondSlot254) {
    // A ring of queens round an empty centre has more than 255 moves; the list keeps the first 255.
    set_position("QQQQQQQQ/Q6Q/Q6Q/Q6Q/Q6Q/Q6Q/Q6Q/kQKQQQQQ w - - 0 1");
    int reachable = 0;
    for (U64 queens = bitboard.white_piece[queen]; queens; queens &= queens - 1) {
        const int s = bit_scan_forward(queens);
        for (int df = -1; df <= 1; ++df)
            for (int dr = -1; dr <= 1; ++dr) {
                if (df == 0 && dr == 0) continue;
                for (int f = s % 8 + df, r = s / 8 + dr; f >= 0 && f < 8 && r >= 0 && r < 8; f += df, r += dr) {
                    if (bitboard.all_piece & square_bit[f + 8 * r]) break;
                    ++reachable;
                }
            }
    }
    ASSERT_GT(reachable, 255);

    const Move_list list = all_of_side_to_move();
    EXPECT_EQ(list.count, 255);
    EXPECT_EQ(list.move[255], 0xffffffffu);
    EXPECT_EQ(list.sort_value[255], untouched);
    // Captures of the king, the king's steps, then queen moves until the list is full.
    EXPECT_EQ(list.capture_count, 3);
    EXPECT_EQ(piece(list.move[list.capture_count]), king);
    EXPECT_EQ(piece(list.move[254]), queen);
}
