// The exact bytes of the search reports: the current move, the per-move line with its empty-line
// rule and its diagnostic block, the iteration line and the bestmove line.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "board/move.h"
#include "search/pv.h"
#include "search/report.h"
#include "support/stdout_capture.h"

using namespace vorun;

namespace {

// Checks the text that the four report functions write for hand-made moves and lines. word and
// line_of build the inputs, a Stdout_capture collects what is written, and its text() gives
// descriptor 1 back before the comparison. report_root_move also keeps the score and depth of its
// last line in two globals that outlive a test, so the tests that call it start from
// forget_last_line. The moves need not make sense as a game, since just their encoding is printed.
Move word(unsigned type, unsigned from_square, unsigned to_square, unsigned moving = pawn, unsigned taken = 0) {
    return make_move_word(taken, type, from_square, to_square, moving);
}

// A square is file + 8 x rank, both counted from 0: e2 is 4 + 8 x 1 = 12 and d8 is 3 + 8 x 7 = 59.
// The bare numbers further down read the same way, so 44 is e6 and 35 is d5.
constexpr unsigned e2 = 12, e4 = 28, e7 = 52, e8 = 60, d7 = 51, d8 = 59, e5 = 36, d6 = 43, g8 = 62, f6 = 45;

// The moves are copied without a bounds check, so the list must fit the array in PV_line and the
// U8 count. The score must match, in absolute value, the one later passed to report_root_move, or
// that call writes its diagnostic block instead of the moves.
PV_line line_of(std::vector<Move> moves, int score) {
    PV_line line{};
    for (std::size_t i = 0; i < moves.size(); ++i) line.moves[i] = moves[i];
    line.count = static_cast<U8>(moves.size());
    line.score_move = score;
    return line;
}

// The state the per-move rule compares against, set to values no case below uses.
void forget_last_line() {
    // With a stored score unlike the next one, the next report_root_move writes its line in full
    // and puts no empty line before it.
    last_info_score = -123456;
    last_info_depth = 99;
}

// The promotions e7e8 and e7d8 come out as bare squares here, while the per-move, iteration and
// bestmove lines add the letter.
TEST(Report, CurrentMoveNeverShowsAPromotionLetter) {
    vorun_test::Stdout_capture out;
    report_current_move(word(quiet_move, e2, e4), 1, 5);
    report_current_move(word(promote_queen, e7, e8), 12, 3);
    report_current_move(word(capture_promote_knight, e7, d8, pawn, rook), 255, 50);
    EXPECT_EQ(out.text(), "info currmove e2e4 currmovenumber 1 depth 5\n"
                          "info currmove e7e8 currmovenumber 12 depth 3\n"
                          "info currmove e7d8 currmovenumber 255 depth 50\n");
}

// The order of the calls matters, since each is judged against the score and depth left by the one
// before. The node figures 1 and 3 in the expected text show which two calls wrote in full;
// seldepth 2 is the number of moves in the line.
TEST(Report, PerMoveLineWritesOnlyAnEmptyLineWhenNothingChanged) {
    forget_last_line();
    const PV_line line = line_of({word(quiet_move, e2, e4), word(quiet_move, e7, 44)}, 35);
    vorun_test::Stdout_capture out;
    report_root_move(1, line, 1, 4, 35); // new score: in full
    report_root_move(1, line, 2, 4, 35); // same score, same depth: an empty line only
    report_root_move(1, line, 3, 5, 35); // same score, new depth: an empty line, then in full
    report_root_move(1, line, 4, 5, 35);
    EXPECT_EQ(out.text(), "info  depth 4 seldepth 2 score cp 35 nodes 1 pv e2e4  e7e6  \n"
                          "\n"
                          "\n"
                          "info  depth 5 seldepth 2 score cp 35 nodes 3 pv e2e4  e7e6  \n"
                          "\n");
    // The stored depth moves on to 5 although the score stayed at 35; otherwise the fourth call
    // would have written the line again.
    EXPECT_EQ(last_info_score, 35);
    EXPECT_EQ(last_info_depth, 5);
}

// The score is negated when white_root is 0, so 120 is shown as -120. Up to 900000 in absolute
// value it is given in cp; 900001 is already a mate. The mate distance is the number of moves in
// the line and is not computed from the score: -999000 with one move and a black root gives mate
// 1.
TEST(Report, PerMoveScoreIsShownFromTheEnginesSide) {
    struct Case {
        U8 white_root;
        int score;
        U8 count;
        const char* shown;
    } cases[] = {
        {1, 120, 1, " score cp 120 "},
        {0, 120, 1, " score cp -120 "},
        {1, 900000, 1, " score cp 900000 "},
        {1, 900001, 3, " score mate 3 "},
        {1, -900001, 3, " score mate -3 "},
        {0, -999000, 1, " score mate 1 "},
        {0, 997000, 3, " score mate -3 "},
    };
    for (const Case& c : cases) {
        // The depth is 2 in every case, so a score equal to the stored one would leave just an
        // empty line to search in.
        forget_last_line();
        std::vector<Move> moves(c.count, word(quiet_move, e2, e4));
        vorun_test::Stdout_capture out;
        report_root_move(c.white_root, line_of(moves, c.score), 7, 2, c.score);
        // Taken before the checks: text() gives descriptor 1 back, so a failure message does not
        // end up in the capture file.
        const std::string text = out.text();
        EXPECT_NE(text.find(c.shown), std::string::npos) << text;
        // rfind with start 0 can match at the very beginning only, which makes this a prefix test;
        // an empty line in front would fail it.
        EXPECT_EQ(text.rfind("info  depth 2 seldepth " + std::to_string(c.count), 0), 0u) << text;
    }
}

// In the per-move line a quiet move, capture or castling is followed by two blanks, en passant by
// one, and a promotion by its letter and one blank. The iteration line uses one blank throughout.
TEST(Report, MoveSuffixesOfEachLine) {
    struct Case {
        Move move;
        const char* per_move; // after the squares in the per-move line, its separator included
        const char* iteration;
    } cases[] = {
        {word(quiet_move, g8, f6, knight), "  ", " "},
        {word(capture_move, e4, d6, bishop, knight), "  ", " "},
        {word(castle_king_side, 4, 6, king), "  ", " "},
        {word(castle_queen_side, 60, 58, king), "  ", " "},
        {word(en_passant_move, e5, d6, pawn, pawn), " ", " "},
        {word(promote_knight, e7, e8), "n ", "n "},
        {word(promote_bishop, e7, e8), "b ", "b "},
        {word(promote_rook, e7, e8), "r ", "r "},
        {word(promote_queen, e7, e8), "q ", "q "},
        {word(capture_promote_knight, e7, d8, pawn, rook), "n ", "n "},
        {word(capture_promote_bishop, e7, d8, pawn, rook), "b ", "b "},
        {word(capture_promote_rook, e7, d8, pawn, rook), "r ", "r "},
        {word(capture_promote_queen, e7, d8, pawn, rook), "q ", "q "},
    };
    for (const Case& c : cases) {
        // The tested move stands second, behind a fixed d7d5, so the expected text also shows the
        // separator between two moves.
        const Move first = word(quiet_move, d7, 35);
        const PV_line line = line_of({first, c.move}, 10);
        // Square 62 gives 62 % 8 = 6, the letter g, and 62 / 8 = 7, the digit 8.
        const std::string squares = std::string(1, static_cast<char>('a' + from(c.move) % 8)) +
                                    static_cast<char>('1' + from(c.move) / 8) +
                                    static_cast<char>('a' + to(c.move) % 8) + static_cast<char>('1' + to(c.move) / 8);
        SCOPED_TRACE(squares + " type " + std::to_string(move_type(c.move)));
        // All cases share score 10 and depth 3, so without the reset the per-move line would
        // shrink to an empty line from the second case on.
        forget_last_line();
        vorun_test::Stdout_capture out;
        report_root_move(1, line, 9, 3, 10);
        report_iteration(1, 10, 100, 1.0, 100, line, 3);
        report_best_move(c.move);
        // The bestmove line takes the iteration suffix less its last blank: "q " becomes "q", and
        // " " becomes nothing.
        EXPECT_EQ(out.text(), "info  depth 3 seldepth 2 score cp 10 nodes 9 pv d7d5  " + squares + c.per_move + "\n" +
                                  "info  nps 100 depth 3 seldepth 2 score cp 10 nodes 100 pv d7d5 " + squares +
                                  c.iteration + "\n" + "bestmove " + squares +
                                  std::string(c.iteration).substr(0, std::string(c.iteration).size() - 1) + "\n");
    }
}

// The two scores are compared by absolute value: 70 against -50 replaces the pv part with the
// block, while 50 against -50 passes. The second call has a black root, so its -50 is shown as 50.
TEST(Report, LineWithAnotherScoreGivesTheDiagnosticBlock) {
    forget_last_line();
    const PV_line wrong = line_of({word(quiet_move, e2, e4)}, 70);
    const PV_line negated = line_of({word(quiet_move, e2, e4)}, 50); // equal in absolute value: accepted
    vorun_test::Stdout_capture out;
    report_root_move(1, wrong, 2, 6, -50);
    report_root_move(0, negated, 3, 7, -50);
    EXPECT_EQ(out.text(), "info  depth 6 seldepth 1 score cp -50 nodes 2\n"
                          "ERROR LINE \n"
                          " value = -50\n"
                          " PV_best_point.score_move = 70\n"
                          "**********************\n"
                          "  \n"
                          "\n"
                          "\n"
                          "info  depth 7 seldepth 1 score cp 50 nodes 3 pv e2e4  \n");
}

// nps is total divided by seconds, cut to a whole number: 12345 / 0.5 = 24690 and 10 / 3.0 gives
// 3. The nodes field comes from figure instead, hence 99999 in the first case. The result is true
// when the score is shown as a mate, so -900000 still gives false.
TEST(Report, IterationLine) {
    const Move e2e4 = word(quiet_move, e2, e4), e7e5 = word(quiet_move, e7, e5);
    struct Case {
        U8 white_to_move;
        int score;
        U64 total;
        double seconds;
        U64 figure;
        std::vector<Move> moves;
        const char* text;
        bool mate;
    } cases[] = {
        {1, 25, 12345, 0.5, 99999, {e2e4, e7e5},
         "info  nps 24690 depth 6 seldepth 2 score cp 25 nodes 99999 pv e2e4 e7e5 \n", false},
        {0, 25, 1000, 0.01, 1000, {e7e5}, "info  nps 100000 depth 6 seldepth 1 score cp -25 nodes 1000 pv e7e5 \n",
         false},
        {1, 900001, 7, 0.01, 7, {e2e4, e7e5, e2e4},
         "info  nps 700 depth 6 seldepth 3 score mate 3 nodes 7 pv e2e4 e7e5 e2e4 \n", true},
        {0, 900001, 7, 0.01, 7, {e2e4, e7e5, e2e4},
         "info  nps 700 depth 6 seldepth 3 score mate -3 nodes 7 pv e2e4 e7e5 e2e4 \n", true},
        {1, -900000, 3, 3.0, 3, {e2e4}, "info  nps 1 depth 6 seldepth 1 score cp -900000 nodes 3 pv e2e4 \n", false},
        // No legal root move: an empty line, and a mate of the side to move shows a distance of 0.
        {1, -1000000, 0, 0.01, 0, {}, "info  nps 0 depth 6 seldepth 0 score mate 0 nodes 0 pv \n", true},
        {0, 1000000, 0, 0.01, 0, {}, "info  nps 0 depth 6 seldepth 0 score mate 0 nodes 0 pv \n", true},
        {0, 0, 0, 0.01, 0, {}, "info  nps 0 depth 6 seldepth 0 score cp 0 nodes 0 pv \n", false},
        // The node figure is the search's total, beyond 32 bits; nps is truncated.
        {1, 1, 10, 3.0, 5000000000ull, {e2e4}, "info  nps 3 depth 6 seldepth 1 score cp 1 nodes 5000000000 pv e2e4 \n",
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const int before_score = last_info_score;
        vorun_test::Stdout_capture out;
        const bool mate = report_iteration(c.white_to_move, c.score, c.total, c.seconds, c.figure,
                                           line_of(c.moves, c.score), 6);
        EXPECT_EQ(out.text(), c.text);
        EXPECT_EQ(mate, c.mate);
        EXPECT_EQ(last_info_score, before_score); // only the per-move line keeps state
    }
}

// The promotion letter ends the line with no blank after it, and move word 0 is written as 0000,
// the UCI form of a null move.
TEST(Report, BestMoveAndTheNullMove) {
    vorun_test::Stdout_capture out;
    report_best_move(word(quiet_move, e2, e4));
    report_best_move(word(promote_knight, e7, e8));
    report_best_move(0);
    EXPECT_EQ(out.text(), "bestmove e2e4\nbestmove e7e8n\nbestmove 0000\n");
}

} // namespace
