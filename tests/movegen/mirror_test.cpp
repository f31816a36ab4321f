// Mirror test: a position and its colour-flipped twin (ranks reversed, colours swapped) give
// mirrored move lists, the same check answers and the same perft counts.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "board/attacks.h"
#include "board/bitboard.h"
#include "board/make_move.h"
#include "movegen/generate.h"
#include "support/fixtures.h"

using namespace vorun;
using vorun_test::set_position;
using vorun_test::suite_fens;

namespace {

// Needs at least the first four space-separated FEN fields, since fields[0] to fields[3] are read
// without a check. The two move counters are not carried over: the result ends in "0 1" whatever
// the input had.
std::string flip_fen(const std::string& fen) {
    std::vector<std::string> fields;
    for (std::size_t start = 0, end; start < fen.size(); start = end + 1) {
        end = fen.find(' ', start);
        if (end == std::string::npos) end = fen.size();
        fields.push_back(fen.substr(start, end - start));
    }
    // Digits pass through unchanged, because toupper alters only letters, so the counts of empty
    // squares in a rank survive the swap.
    auto swap_case = [](std::string s) {
        for (char& c : s)
            c = std::isupper(static_cast<unsigned char>(c)) ? static_cast<char>(std::tolower(c))
                                                            : static_cast<char>(std::toupper(c));
        return s;
    };
    std::vector<std::string> ranks;
    for (std::size_t start = 0, end; start <= fields[0].size(); start = end + 1) {
        end = fields[0].find('/', start);
        if (end == std::string::npos) end = fields[0].size();
        // Inserting at the front reverses the ranks, while the text inside a rank keeps its order,
        // so files are not mirrored and a king on e1 lands on e8.
        ranks.insert(ranks.begin(), swap_case(fields[0].substr(start, end - start)));
    }
    std::string placement;
    for (const std::string& r : ranks) placement += (placement.empty() ? "" : "/") + r;
    std::string passage = fields[3];
    // Only the rank digit changes: '1' + '8' - '6' gives '3', so d6 becomes d3.
    if (passage != "-") passage[1] = static_cast<char>('1' + '8' - passage[1]);
    return placement + (fields[1] == "w" ? " b " : " w ") + (fields[2] == "-" ? "-" : swap_case(fields[2])) + " " +
           passage + " 0 1";
}

// XOR with 56 flips the three rank bits and leaves the file bits: square 12 becomes 52, and a
// second call restores it. The piece and captured codes are copied as they are, so the comparison
// relies on them being the same for both colours.
constexpr Move mirrored(Move m) {
    return make_move_word(captured(m), move_type(m), from(m) ^ 56, to(m) ^ 56, piece(m));
}

struct Generation {
    unsigned capture_count, count;
    std::vector<std::pair<Move, int>> captures;         // word and sort value, sorted
    std::vector<std::pair<Move, int>> quiets;           // word and sort value (castling only), sorted
    std::vector<unsigned> capture_pieces, quiet_pieces; // moving piece in generation order
};

// Works on the global bitboard, so the position must be set beforehand. With mirror set, the moves
// are translated back into the squares of the unflipped position, which lets the two results be
// compared directly.
Generation generation_of_side_to_move(bool mirror) {
    Move_list list;
    // Zeroed so that an entry the generator leaves unwritten compares as 0 and not as an
    // indeterminate value.
    for (int& v : list.sort_value) v = 0;
    if (bitboard.colour_move == white) generate_all<white>(list, bitboard);
    else generate_all<black>(list, bitboard);
    Generation g{list.capture_count, list.count, {}, {}, {}, {}};
    for (unsigned i = 0; i < list.count; ++i) {
        const Move m = mirror ? mirrored(list.move[i]) : list.move[i];
        // Captures fill the first capture_count entries of the list and the quiet moves follow.
        const bool capture_section = i < list.capture_count;
        (capture_section ? g.captures : g.quiets).push_back({m, list.sort_value[i]});
        (capture_section ? g.capture_pieces : g.quiet_pieces).push_back(piece(m));
    }
    // Sorting removes the order inside a section, which may differ between the twins; the piece
    // vectors stay unsorted because their order is itself compared.
    std::sort(g.captures.begin(), g.captures.end());
    std::sort(g.quiets.begin(), g.quiets.end());
    return g;
}

// One list per ply, so a child's generation cannot overwrite the list its parent is still walking.
// Eight entries limit perft to depth 8 from ply 0.
Move_list perft_lists[8];

// Counts leaves below the global bitboard, with C the side to move. Depth must be at least 1, as
// the recursion ends only where depth equals 1.
template <Colour C>
unsigned long long perft(int depth, U8 ply) {
    Move_list& list = perft_lists[ply];
    generate_all<C>(list, bitboard);
    unsigned long long leaves = 0;
    for (unsigned i = 0; i < list.count; ++i) {
        // The move is played first and counted only if C's own king is not left in check. The
        // unmake runs in either case, with the same index, ply and list, so the next move starts
        // from the same board.
        make_move<C>(bitboard, static_cast<U8>(i), ply, list.move);
        if (!king_in_check<C>(bitboard))
            leaves += depth == 1 ? 1 : perft<opponent<C>>(depth - 1, static_cast<U8>(ply + 1));
        unmake_move<C>(bitboard, static_cast<U8>(i), ply, list.move);
    }
    return leaves;
}

// Turns the run-time side to move into the template argument; deeper plies alternate it at compile
// time.
unsigned long long perft_of_side_to_move(int depth) {
    return bitboard.colour_move == white ? perft<white>(depth, 0) : perft<black>(depth, 0);
}

// The generators visit squares in ascending order and directions in one fixed order for both
// colours, so inside a group of one piece type the mirrored order differs (a black pawn's
// double step comes before its single step, a white one's after it). What must agree is the
// set of moves of each section, their sort values, and the order of the piece-type groups.
void expect_mirror_agrees(const std::string& fen, int perft_depth) {
    SCOPED_TRACE(fen);
    set_position(fen);
    const Generation original = generation_of_side_to_move(false);
    const bool white_checked = white_king_in_check(bitboard) != 0, black_checked = black_king_in_check(bitboard) != 0;
    const unsigned long long leaves = perft_of_side_to_move(perft_depth);

    // Replaces the global position, so everything wanted from the original has to be collected
    // before this call.
    set_position(flip_fen(fen));
    const Generation flipped = generation_of_side_to_move(true);
    EXPECT_EQ(flipped.capture_count, original.capture_count);
    EXPECT_EQ(flipped.count, original.count);
    EXPECT_EQ(flipped.captures, original.captures);
    EXPECT_EQ(flipped.quiets, original.quiets);
    EXPECT_EQ(flipped.capture_pieces, original.capture_pieces);
    EXPECT_EQ(flipped.quiet_pieces, original.quiet_pieces);
    // The colours cross over: the black king of the twin stands for the white king of the
    // original.
    EXPECT_EQ(black_king_in_check(bitboard) != 0, white_checked);
    EXPECT_EQ(white_king_in_check(bitboard) != 0, black_checked);
    EXPECT_EQ(perft_of_side_to_move(perft_depth), leaves);
}

} // namespace

TEST(Mirror, FlipFen) {
    EXPECT_EQ(flip_fen("r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1"),
              "r3k2r/pppbbppp/2n2q1P/1P2p3/3pn3/BN2PNP1/P1PPQPB1/R3K2R b kqKQ - 0 1");
    // Covers the en passant square and an empty castling field, which must stay "-".
    EXPECT_EQ(flip_fen("8/8/8/3pP3/8/8/8/4K2k w - d6 0 1"), "4k2K/8/8/8/3Pp3/8/8/8 b - d3 0 1");
}

TEST(Mirror, StandardPositions) {
    const char* fens[] = {
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
        "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
        "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
        "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1",
        "rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8",
        "r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10",
    };
    // Depth 3 uses perft_lists[0] to perft_lists[2].
    for (const char* fen : fens) expect_mirror_agrees(fen, 3);
}

TEST(Mirror, PerftSuitePositions) {
    const std::vector<std::string> fens = suite_fens();
    // Stops the test here, since with an empty list the loop below would run no checks and the
    // test would pass.
    ASSERT_EQ(fens.size(), 100u) << "perft-suite.epd not found under VORUN_TEST_DATA";
    for (const std::string& fen : fens) expect_mirror_agrees(fen, 2);
}
