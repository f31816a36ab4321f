// Position setup through position_command: FEN fields, move texts, warnings, refused FENs,
// castling rights checked against the board, and the game history behind a long move list.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "board/bitboard.h"
#include "board/zobrist.h"
#include "movegen/generate.h"
#include "support/fixtures.h"
#include "support/stdout_capture.h"

using namespace vorun;

namespace {

const std::string moves_error = "WARNING ! moves error\n";
const std::string fen_error = "WARNING ! fen error\n";
const std::string start_line = "position startpos";

// Sets up the line and returns what the engine wrote meanwhile.
std::string set_up(const std::string& line) {
    vorun_test::Stdout_capture capture;
    vorun_test::set_position_line(line);
    return capture.text();
}

U64 key_of(const std::string& line) {
    set_up(line);
    return bitboard.hash_key;
}

int square(const char* name) { return (name[0] - 'a') + 8 * (name[1] - '1'); }

std::string repeated(const std::string& piece, int times) {
    std::string s;
    for (int i = 0; i < times; ++i) s += piece;
    return s;
}

// The knights of both sides going out and back: every fourth text restores the start position.
const char* const shuffle[] = {"g1f3", "g8f6", "f3g1", "f6g8"};

std::string shuffle_line(int texts) {
    std::string line = "position startpos moves";
    for (int i = 0; i < texts; ++i) line += std::string(" ") + shuffle[i % 4];
    return line;
}

struct Rights {
    int K, Q, k, q;
};

void expect_rights(const Rights& expected) {
    EXPECT_EQ(bitboard.castling_K, expected.K);
    EXPECT_EQ(bitboard.castling_Q, expected.Q);
    EXPECT_EQ(bitboard.castling_k, expected.k);
    EXPECT_EQ(bitboard.castling_q, expected.q);
}

void expect_no_en_passant() {
    EXPECT_EQ(bitboard.taking_passage_yes, 0);
    EXPECT_EQ(bitboard.taking_passage_x, 0);
    EXPECT_EQ(bitboard.taking_passage_y, 0);
}

int castling_moves_of_side_to_move() {
    static Move_list list;
    if (bitboard.colour_move == white) generate_all<white>(list, bitboard);
    else generate_all<black>(list, bitboard);
    int n = 0;
    for (unsigned i = 0; i < list.count; ++i) {
        const unsigned type = move_type(list.move[i]);
        if (type == castle_queen_side || type == castle_king_side) ++n;
    }
    return n;
}

TEST(PositionSetup, AnythingButFenGivesTheStartPosition) {
    const U64 start = key_of("position fen rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
    for (const char* line : {"position startpos", "position xyz", "position", "position startpos moves"}) {
        SCOPED_TRACE(line);
        EXPECT_EQ(set_up(line), "");
        EXPECT_EQ(bitboard.all_white_piece, 0x000000000000ffffull);
        EXPECT_EQ(bitboard.all_black_piece, 0xffff000000000000ull);
        EXPECT_EQ(bitboard.white_name_from_coord[e1], king);
        EXPECT_EQ(bitboard.black_name_from_coord[d8], queen);
        EXPECT_EQ(bitboard.colour_move, white);
        expect_rights({1, 1, 1, 1});
        expect_no_en_passant();
        EXPECT_EQ(bitboard.hash_key, start);
        EXPECT_EQ(zobrist.game_key[0], start);
        EXPECT_EQ(zobrist.game_key_count, 0);
        EXPECT_EQ(zobrist.game_key[1], 1u) << "slots after the setup position hold their index";
    }
}

TEST(PositionSetup, MoveTextsArePlayedAndEachPositionRecorded) {
    const U64 after_e4 = key_of("position startpos moves e2e4");
    const U64 after_e5 = key_of("position startpos moves e2e4 e7e5");
    EXPECT_EQ(set_up("position startpos moves e2e4 e7e5 g1f3"), "");
    EXPECT_EQ(bitboard.colour_move, black);
    EXPECT_EQ(bitboard.white_name_from_coord[square("f3")], knight);
    EXPECT_EQ(bitboard.white_name_from_coord[g1], no_piece);
    EXPECT_EQ(bitboard.white_name_from_coord[square("e4")], pawn);
    EXPECT_EQ(bitboard.black_name_from_coord[square("e5")], pawn);
    EXPECT_EQ(bitboard.taking_passage_yes, 0);
    EXPECT_EQ(zobrist.game_key_count, 3);
    EXPECT_EQ(zobrist.game_key[1], after_e4);
    EXPECT_EQ(zobrist.game_key[2], after_e5);
    EXPECT_EQ(zobrist.game_key[3], bitboard.hash_key);
    EXPECT_EQ(zobrist.game_key[4], 4u);
}

TEST(PositionSetup, UnmatchedTextWarnsAndRecordsTheUnchangedPosition) {
    const U64 start = key_of(start_line);
    const U64 after_e4 = key_of("position startpos moves e2e4");
    struct Case {
        const char* texts;
        int warnings;
    };
    // Impossible moves, coordinates off the board, a black move with white to move.
    const Case cases[] = {{"e2e5", 1}, {"i2i4", 1}, {"e0e4", 1},     {"e2e9", 1},
                          {"E2E4", 1}, {"e7e5", 1}, {"e2e5 e7e5", 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.texts);
        EXPECT_EQ(set_up(std::string("position startpos moves ") + c.texts), repeated(moves_error, c.warnings));
        EXPECT_EQ(bitboard.hash_key, start);
        EXPECT_EQ(bitboard.colour_move, white);
        EXPECT_EQ(zobrist.game_key_count, c.warnings);
        for (int i = 0; i <= c.warnings; ++i) EXPECT_EQ(zobrist.game_key[i], start);
    }
    // Texts after an unmatched one are still tried.
    EXPECT_EQ(set_up("position startpos moves e2e5 e2e4"), moves_error);
    EXPECT_EQ(bitboard.hash_key, after_e4);
    EXPECT_EQ(zobrist.game_key_count, 2);
    EXPECT_EQ(zobrist.game_key[1], start);
    EXPECT_EQ(zobrist.game_key[2], after_e4);
}

TEST(PositionSetup, PromotionLetterPicksThePiece) {
    // A pawn on a7 that can push to a8 or take the rook on b8.
    const std::string fen = "position fen 1r2k3/P7/8/8/8/8/8/4K3 w - - 0 1 moves ";
    struct Case {
        const char* text;
        const char* target;
        int piece; // what stands on the target afterwards; no_piece when the text is unmatched
    };
    const Case cases[] = {
        {"a7a8q", "a8", queen},    {"a7a8r", "a8", rook},     {"a7a8b", "a8", bishop},   {"a7a8n", "a8", knight},
        {"a7a8", "a8", queen},     {"a7b8n", "b8", knight},   {"a7b8r", "b8", rook},     {"a7b8", "b8", queen},
        {"a7a8Q", "a8", no_piece}, {"a7a8k", "a8", no_piece}, {"a7a8p", "a8", no_piece},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const std::string out = set_up(fen + c.text);
        EXPECT_EQ(bitboard.white_name_from_coord[square(c.target)], c.piece);
        EXPECT_EQ(zobrist.game_key_count, 1);
        if (c.piece == no_piece) {
            EXPECT_EQ(out, moves_error);
            EXPECT_EQ(bitboard.white_name_from_coord[square("a7")], pawn);
            EXPECT_EQ(bitboard.colour_move, white);
        } else {
            EXPECT_EQ(out, "");
            EXPECT_EQ(bitboard.white_piece[pawn], 0u);
            EXPECT_EQ(bitboard.colour_move, black);
            EXPECT_EQ(bitboard.black_name_from_coord[b8], c.target[0] == 'b' ? no_piece : rook);
        }
    }
}

TEST(PositionSetup, PromotionLetterAfterAnOrdinaryMove) {
    const U64 start = key_of(start_line);
    const U64 after_e4 = key_of("position startpos moves e2e4");
    const U64 after_nf3 = key_of("position startpos moves g1f3");
    const U64 after_e5 = key_of("position startpos moves e2e4 e7e5");
    // "q" keeps the first match; "r", "b", "n" would name a move further down the list.
    for (const char* text : {"e2e4r", "e2e4b", "e2e4n", "g1f3n"}) {
        SCOPED_TRACE(text);
        EXPECT_EQ(set_up(std::string("position startpos moves ") + text), moves_error);
        EXPECT_EQ(bitboard.hash_key, start);
        EXPECT_EQ(zobrist.game_key_count, 1);
    }
    EXPECT_EQ(set_up("position startpos moves e2e4q"), "");
    EXPECT_EQ(bitboard.hash_key, after_e4);
    // The letter takes its place in the line: the next text starts one character later.
    EXPECT_EQ(set_up("position startpos moves g1f3n e2e4 e7e5q"), moves_error);
    EXPECT_EQ(bitboard.hash_key, after_e5);
    EXPECT_EQ(zobrist.game_key_count, 3);
    EXPECT_EQ(set_up("position startpos moves e2e4n g1f3"), moves_error);
    EXPECT_EQ(bitboard.hash_key, after_nf3);
}

TEST(PositionSetup, CarriageReturnIsReadAsAPromotionLetter) {
    const U64 after_e4 = key_of("position startpos moves e2e4");
    EXPECT_EQ(set_up("position startpos moves e2e4 e7e5\r"), moves_error);
    EXPECT_EQ(bitboard.hash_key, after_e4);
    EXPECT_EQ(zobrist.game_key_count, 2);
    EXPECT_EQ(zobrist.game_key[2], after_e4);
}

TEST(PositionSetup, FenFields) {
    EXPECT_EQ(set_up("position fen 4k3/8/8/8/8/8/8/4K3 b - - 0 1"), "");
    EXPECT_EQ(bitboard.all_piece, square_bit[e1] | square_bit[e8]);
    EXPECT_EQ(bitboard.white_piece[king], square_bit[e1]);
    EXPECT_EQ(bitboard.black_piece[king], square_bit[e8]);
    EXPECT_EQ(bitboard.colour_move, black);
    expect_rights({0, 0, 0, 0});
    expect_no_en_passant();

    // The FEN of the position after e2e4 names the same position as playing it.
    const U64 after_e4 = key_of("position startpos moves e2e4");
    EXPECT_EQ(key_of("position fen rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1"), after_e4);
    EXPECT_EQ(bitboard.taking_passage_yes, 1);
    EXPECT_EQ(bitboard.taking_passage_x, 4);
    EXPECT_EQ(bitboard.taking_passage_y, 2);
    EXPECT_EQ(zobrist.game_key[0], after_e4);

    // A side letter other than "w" gives black; an unknown placement character is one empty square.
    set_up("position fen k7/8/8/8/8/8/8/xxxxxxxK x - - 0 1");
    EXPECT_EQ(bitboard.colour_move, black);
    EXPECT_EQ(bitboard.white_piece[king], square_bit[h1]);
    EXPECT_EQ(bitboard.black_piece[king], square_bit[a8]);
}

TEST(PositionSetup, FenWithoutItsLaterFields) {
    struct Case {
        const char* line;
        int colour;
        Rights rights;
    };
    const Case cases[] = {
        {"position fen", black, {0, 0, 0, 0}},
        {"position fen 4k3/8/8/8/8/8/8/4K3", black, {0, 0, 0, 0}},
        {"position fen 4k3/8/8/8/8/8/8/4K3 w", white, {0, 0, 0, 0}},
        {"position fen r3k2r/8/8/8/8/8/8/R3K2R w KQkq", white, {1, 1, 1, 1}},
        {"position fen r3k2r/8/8/8/8/8/8/R3K2R b KQkq ", black, {1, 1, 1, 1}},
        {"position fen rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e", black, {1, 1, 1, 1}},
        {"position fen 8/8/8/8/8/8/8/8 w - - 0 1", white, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(set_up(c.line), "");
        EXPECT_EQ(bitboard.colour_move, c.colour);
        expect_rights(c.rights);
        expect_no_en_passant();
        EXPECT_EQ(zobrist.game_key_count, 0);
        EXPECT_EQ(zobrist.game_key[0], bitboard.hash_key);
    }
}

TEST(PositionSetup, MovesAfterAShortFenAreNotReadAsItsFields) {
    // The word "moves" ends the FEN: a move text must not turn into an en passant square.
    struct Case {
        const char* short_line;
        const char* full_line;
    };
    const Case cases[] = {
        {"position fen 4k3/8/8/8/8/8/8/4K3 w moves e1d1", "position fen 4k3/8/8/8/8/8/8/4K3 w - - 0 1 moves e1d1"},
        {"position fen 4k3/8/8/8/8/8/8/4K3 moves e8d8", "position fen 4k3/8/8/8/8/8/8/4K3 b - - 0 1 moves e8d8"},
        {"position fen r3k2r/8/8/8/8/8/8/R3K2R w KQkq moves e1g1",
         "position fen r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1 moves e1g1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.short_line);
        const U64 expected_root = key_of(c.full_line);
        const U64 expected_start = zobrist.game_key[0];
        EXPECT_EQ(set_up(c.short_line), "");
        EXPECT_EQ(zobrist.game_key[0], expected_start);
        EXPECT_EQ(bitboard.hash_key, expected_root);
        EXPECT_EQ(zobrist.game_key_count, 1);
    }
}

TEST(PositionSetup, FieldsPastTheFirst256CharactersAreRead) {
    const U64 after_e4 = key_of("position startpos moves e2e4");
    // A castling field of 280 characters puts the en passant square far past character 256.
    const std::string long_rights = repeated("KQkq", 70);
    EXPECT_EQ(set_up("position fen rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b " + long_rights + " e3 0 1"), "");
    EXPECT_EQ(bitboard.hash_key, after_e4);

    // Rights that the board cannot carry stay off, however often they are named.
    EXPECT_EQ(set_up("position fen 4k3/8/8/8/8/8/8/4K3 w " + repeated("K", 300) + " - 0 1"), "");
    EXPECT_EQ(bitboard.colour_move, white);
    expect_rights({0, 0, 0, 0});
    expect_no_en_passant();
}

TEST(PositionSetup, MalformedFenIsRefusedAndTheHistoryReset) {
    const std::string cases[] = {
        "rnbqkbnrr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", // nine pieces on the eighth rank
        "8p/8/8/8/8/8/8/4K3 w - - 0 1",                              // a piece after eight squares
        "4k3/8/8/8/8/8/8/4K2R1 w - - 0 1",                           // a ninth square after a piece
        "4k3/8/8/8/8/8/8/72 w - - 0 1",                              // digits adding up to nine
        "xxxxxxxxx/8/8/8/8/8/8/4K3 w - - 0 1",                       // nine unknown characters
        "4k3/8/8/8/8/8/8/4K3/8 w - - 0 1",                           // nine ranks
        "4k3/8/8/8/8/8/8/4K3/ w - - 0 1",                            // a separator after the eighth rank
        "4k3/8/8/8/8/8/8/4K3" + repeated("/", 300) + " w - - 0 1",   // 300 more separators
        "4k3/8/8/8/8/8/8/" + repeated("1", 300) + " w - - 0 1",      // 300 squares on the first rank
        "4k3/8/8/8/8/8/8/4K3" + repeated("K", 300) + " w - - 0 1",   // 300 kings past the board
        "P3k3/8/8/8/8/8/8/4K3 w - - 0 1",                            // white pawn on the eighth rank
        "4k3/8/8/8/8/8/8/4K2P w - - 0 1",                            // white pawn on the first rank
        "4k3/8/8/8/8/8/8/p3K3 b - - 0 1",                            // black pawn on the first rank
        "p3k3/8/8/8/8/8/8/4K3 b - - 0 1",                            // black pawn on the eighth rank
    };
    for (const std::string& fen : cases) {
        SCOPED_TRACE(fen);
        set_up("position startpos moves e2e4 e7e5");
        EXPECT_EQ(set_up("position fen " + fen + " moves e1e2 e8e7 e2e3"), fen_error) << "no move text is tried";
        EXPECT_EQ(bitboard.all_piece, 0u);
        EXPECT_EQ(bitboard.white_piece[king] | bitboard.black_piece[king] | bitboard.white_piece[pawn], 0u);
        EXPECT_EQ(bitboard.colour_move, black);
        expect_rights({0, 0, 0, 0});
        expect_no_en_passant();
        EXPECT_EQ(bitboard.hash_key, 0u);
        EXPECT_EQ(zobrist.game_key_count, 0);
        EXPECT_EQ(zobrist.game_key[0], 0u);
        EXPECT_EQ(zobrist.game_key[1], 1u);
        EXPECT_EQ(zobrist.game_key[2], 2u);
    }
}

TEST(PositionSetup, CastlingRightsMustFitTheBoard) {
    struct Case {
        const char* fen;
        Rights kept;
        int castling_moves; // generated for the side to move
    };
    const Case cases[] = {
        {"3k4/8/8/8/8/8/8/3K4 w KQkq - 0 1", {0, 0, 0, 0}, 0},   // kings off e1 and e8
        {"4k3/8/8/8/8/8/8/R3K3 w KQkq - 0 1", {0, 1, 0, 0}, 1},  // only the a1 rook is there
        {"4k3/8/8/8/8/8/8/K3K2R w K - 0 1", {0, 0, 0, 0}, 0},    // a second white king
        {"k3k2r/8/8/8/8/8/8/4K3 b kq - 0 1", {0, 0, 0, 0}, 0},   // a second black king
        {"r3k3/8/8/8/8/8/8/4K2R w KQkq - 0 1", {1, 0, 0, 1}, 1}, // K and q survive
        {"r3k3/8/8/8/8/8/8/4K2R b KQkq - 0 1", {1, 0, 0, 1}, 1},
        {"r3k2r/8/8/8/8/8/8/r3K2r w KQkq - 0 1", {0, 0, 1, 1}, 0}, // black rooks in white's corners
        {"r3k2r/8/8/8/8/8/8/R3K2R w Kq - 0 1", {1, 0, 0, 1}, 1},   // rights not named stay off
        {"r3k2r/8/8/8/8/8/8/R3K2R b - - 0 1", {0, 0, 0, 0}, 0},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", {1, 1, 1, 1}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fen);
        EXPECT_EQ(set_up(std::string("position fen ") + c.fen), "");
        expect_rights(c.kept);
        EXPECT_EQ(castling_moves_of_side_to_move(), c.castling_moves);
    }
    // Dropped before the key is computed: the key is that of the rights that survive.
    EXPECT_EQ(key_of("position fen r3k3/8/8/8/8/8/8/4K2R w KQkq - 0 1"),
              key_of("position fen r3k3/8/8/8/8/8/8/4K2R w Kq - 0 1"));
    EXPECT_EQ(zobrist.game_key[0], bitboard.hash_key);
}

TEST(PositionSetup, EnPassantSquareMustFitTheBoard) {
    // Kept only on the rank the side to move captures onto, empty, with the enemy pawn beyond it:
    // otherwise the capture would take a pawn that is not there.
    struct Case {
        const char* board; // placement and side to move
        const char* square;
        int kept;
    };
    // clang-format off
    const Case cases[] = {
        {"4k3/8/8/3pP3/8/8/8/4K3 w", "d6", 1},
        {"4k3/8/8/8/3Pp3/8/8/4K3 b", "d3", 1},
        {"4k3/8/8/4P3/8/8/8/4K3 w", "d6", 0},   // no pawn on d5
        {"4k3/8/8/3PP3/8/8/8/4K3 w", "d6", 0},  // a white pawn on d5
        {"4k3/8/3n4/3pP3/8/8/8/4K3 w", "d6", 0}, // d6 occupied
        {"4k3/8/8/3pP3/8/8/8/4K3 w", "d3", 0},  // black's rank with white to move
        {"4k3/8/8/3pP3/8/8/8/4K3 b", "d6", 0},
        {"4k3/8/8/8/3Pp3/8/8/4K3 b", "z9", 0},  // not a square
        {"4k3/8/8/8/3Pp3/8/8/4K3 b", "d", 0},
    };
    // clang-format on
    for (const Case& c : cases) {
        const std::string fen = std::string(c.board) + " - " + c.square + " 0 1";
        SCOPED_TRACE(fen);
        const U64 key_without = key_of(std::string("position fen ") + c.board + " - - 0 1");
        EXPECT_EQ(set_up("position fen " + fen), "");
        EXPECT_EQ(bitboard.taking_passage_yes, c.kept);
        EXPECT_EQ(bitboard.taking_passage_x, c.kept ? 3 : 0);
        EXPECT_EQ(bitboard.taking_passage_y, c.kept ? (bitboard.colour_move == white ? 5 : 2) : 0);
        if (!c.kept) {
            EXPECT_EQ(bitboard.hash_key, key_without);
        }
    }
    // Without the pawn beyond, e5d6 is no move at all, and the record stays whole.
    EXPECT_EQ(set_up("position fen 4k3/8/8/4P3/8/8/8/4K3 w - d6 0 1 moves e5d6"), moves_error);
    EXPECT_EQ(bitboard.black_piece[no_piece], 0u);
    EXPECT_EQ(bitboard.all_black_piece, square_bit[e8]);
    // With it, the capture removes the d5 pawn.
    EXPECT_EQ(set_up("position fen 4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1 moves e5d6"), "");
    EXPECT_EQ(bitboard.all_black_piece, square_bit[e8]);
    EXPECT_EQ(bitboard.white_name_from_coord[square("d6")], pawn);
}

TEST(PositionSetup, MoreThan999MoveTextsKeepTheNewest1000Positions) {
    std::vector<U64> cycle; // the position after 0, 1, 2, 3 texts of the shuffle
    for (int i = 0; i < 4; ++i) cycle.push_back(key_of(shuffle_line(i)));

    struct Case {
        int texts;
        int first_position; // number of texts played before the position in slot 0
    };
    for (const Case c : {Case{999, 0}, Case{1000, 1}, Case{1200, 201}}) {
        SCOPED_TRACE(c.texts);
        EXPECT_EQ(set_up(shuffle_line(c.texts)), "");
        EXPECT_EQ(bitboard.hash_key, cycle[c.texts % 4]);
        EXPECT_EQ(zobrist.game_key_count, 999);
        for (int i = 0; i < game_key_slots; ++i)
            ASSERT_EQ(zobrist.game_key[i], cycle[(c.first_position + i) % 4]) << "slot " << i;
    }
    // An unmatched text past the last slot still records the unchanged position.
    EXPECT_EQ(set_up(shuffle_line(1200) + " e2e5"), moves_error);
    EXPECT_EQ(zobrist.game_key_count, 999);
    EXPECT_EQ(zobrist.game_key[999], cycle[0]);
    EXPECT_EQ(zobrist.game_key[998], cycle[0]);
    EXPECT_EQ(zobrist.game_key[997], cycle[3]);
}

} // namespace
