// Position lines through the real engine: the search that follows shows which position was
// set up; malformed FENs, long lines and rights that do not fit the board never upset it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "e2e/engine_process.h"
#include "e2e/report_fields.h"

using vorun_test::run_engine;

namespace {

const std::string handshake_end = "uciok \n";

int occurrences(const std::string& text, const std::string& part) {
    int n = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

// What the engine writes after the handshake for one position line and one go line; the
// run must end normally at the end of input.
std::string search(const std::string& position_line, const std::string& go_line = "go depth 1") {
    const auto r = run_engine("uci\n" + position_line + "\n" + go_line + "\n");
    EXPECT_EQ(r.exit_status, 0) << position_line.substr(0, 200);
    const std::size_t at = r.output.find(handshake_end);
    if (at == std::string::npos) return "";
    return r.output.substr(at + handshake_end.size());
}

// A search ran to its end and its board stayed whole.
void expect_clean_search(const std::string& out) {
    EXPECT_EQ(occurrences(out, "bestmove "), 1);
    EXPECT_EQ(out.find("white test_"), std::string::npos) << out;
    EXPECT_EQ(out.find("ERROR"), std::string::npos) << out;
    // Scores stay within material reach: a corrupted record shows up as a wrapped sum.
    for (const long long score : vorun_test::numbers_after(out, "score cp ")) EXPECT_LT(std::abs(score), 20000);
}

std::string repeated(const std::string& piece, int times) {
    std::string s;
    for (int i = 0; i < times; ++i) s += piece;
    return s;
}

TEST(PositionLine, PromotionLetterDecidesWhatBlackMayAnswer) {
    // Black king e6 against the new piece on d8: a knight checks it, a bishop guards e7 and f6,
    // a rook the d-file, a queen both; each leaves a different number of legal replies.
    struct Case {
        const char* letter;
        int replies;
    };
    for (const Case c : {Case{"q", 3}, Case{"r", 5}, Case{"b", 6}, Case{"n", 7}, Case{"", 3}}) {
        SCOPED_TRACE(c.letter);
        const std::string out =
            search(std::string("position fen 8/3P4/4k3/8/8/8/8/4K3 w - - 0 1 moves d7d8") + c.letter);
        EXPECT_EQ(out.find("WARNING"), std::string::npos) << out;
        EXPECT_EQ(occurrences(out, "info currmove e6"), c.replies) << out;
        EXPECT_EQ(occurrences(out, "info currmove "), c.replies) << out;
        expect_clean_search(out);
    }
    // A capital letter matches nothing: white is still to move, with its promotions at the root.
    const std::string out = search("position fen 8/3P4/4k3/8/8/8/8/4K3 w - - 0 1 moves d7d8Q");
    EXPECT_EQ(out.rfind("WARNING ! moves error\n", 0), 0u) << out;
    EXPECT_NE(out.find("info currmove d7d8 "), std::string::npos) << out;
    expect_clean_search(out);
}

TEST(PositionLine, UnmatchedTextLeavesWhiteToMove) {
    const std::string out = search("position startpos moves e2e5");
    EXPECT_EQ(out.rfind("WARNING ! moves error\n", 0), 0u) << out;
    EXPECT_EQ(occurrences(out, "WARNING"), 1);
    EXPECT_NE(out.find("info currmove b1a3 currmovenumber 1 depth 1\n"), std::string::npos) << out;
    EXPECT_NE(out.find("currmovenumber 20 depth 1\n"), std::string::npos) << out;
    expect_clean_search(out);
}

TEST(PositionLine, RefusedFenLeavesAnEmptyBoardAndPlaysNoText) {
    const std::string out = search("position fen 8/8/8/8/8/8/8/8/8 w - - 0 1 moves e2e4");
    EXPECT_EQ(out.rfind("WARNING ! fen error\n", 0), 0u) << out;
    EXPECT_EQ(out.find("moves error"), std::string::npos) << out;
    EXPECT_EQ(out.find("info currmove"), std::string::npos) << out;
    expect_clean_search(out);
}

TEST(PositionLine, TwelveHundredShufflingTextsAreAllPlayed) {
    const char* const shuffle[] = {"g1f3", "g8f6", "f3g1", "f6g8"};
    std::string line = "position startpos moves";
    for (int i = 0; i < 1200; ++i) line += std::string(" ") + shuffle[i % 4];
    // Back at the start with white to move: twenty root moves.
    const std::string out = search(line, "go depth 3");
    EXPECT_EQ(out.find("WARNING"), std::string::npos) << out.substr(0, 500);
    EXPECT_NE(out.find("currmovenumber 20 depth 3\n"), std::string::npos);
    expect_clean_search(out);
}

TEST(PositionLine, MalformedFensWarnOrReadAsGivenAndNeverCrash) {
    struct Case {
        std::string line;
        int fen_errors;
    };
    const Case cases[] = {
        {"position fen 4k3/8/8/8/8/8/8/4K3/8 w - - 0 1", 1},
        {"position fen 4k3/8/8/8/8/8/8/4K2R1 w - - 0 1", 1},
        {"position fen rnbqkbnrr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", 1},
        {"position fen P3k3/8/8/8/8/8/8/4K3 w - - 0 1", 1},
        {"position fen 4k3/8/8/8/8/8/8/p3K3 b - - 0 1", 1},
        {"position fen 4k3/8/8/8/8/8/8/4K3" + repeated("/", 300) + " w - - 0 1", 1},
        {"position fen " + repeated("x", 400), 1},
        {"position fen 4k3/8/8/8/8/8/8/" + repeated("1", 300) + " moves e1e2", 1},
        {"position fen", 0},
        {"position fen 4k3/8/8/8/8/8/8/4K3", 0},
        {"position fen 4k3/8/8/8/8/8/8/4K3 w", 0},
        {"position fen r3k2r/8/8/8/8/8/8/R3K2R w KQkq", 0},
        {"position fen r3k2r/8/8/8/8/8/8/R3K2R w KQkq moves e1g1", 0},
        {"position fen 4k3/8/8/8/8/8/8/4K3 w " + repeated("K", 300) + " - 0 1", 0},
        {"position fen 4k3/8/8/8/8/8/8/4K3" + repeated(" ", 300) + "w - - 0 1", 0},
        {"position fen 4k3/8/8/8/8/8/8/4K3 w - " + repeated("e3", 150), 0},
        {"position fen 8/8/8/8/8/8/8/8 w - - 0 1", 0},
        {"position fen KKK5/8/8/8/8/8/8/kk6 w - - 0 1", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line.substr(0, 120));
        const std::string out = search(c.line);
        EXPECT_EQ(occurrences(out, "WARNING ! fen error\n"), c.fen_errors) << out.substr(0, 300);
        EXPECT_EQ(out.find("moves error"), std::string::npos) << out.substr(0, 300);
        expect_clean_search(out);
    }
}

TEST(PositionLine, RightsAndEnPassantThatDoNotFitTheBoardLeaveTheSearchWhole) {
    for (const char* fen : {
             "3k4/8/8/8/8/8/8/3K4 w KQkq - 0 1",
             "3k4/8/8/8/8/8/8/3K4 b KQkq - 0 1",
             "4k3/8/8/8/8/8/8/R3K3 w KQkq - 0 1",
             "4k3/8/8/8/8/8/8/K3K2R w K - 0 1",
             "k3k2r/8/8/8/8/8/8/4K3 b kq - 0 1",
             "r3k3/8/8/8/8/8/8/4K2R w KQkq - 0 1",
             "r3k3/8/8/8/8/8/8/4K2R b KQkq - 0 1",
             "4k3/8/8/4P3/8/8/8/4K3 w - d6 0 1",
             "4k3/8/8/8/4p3/8/8/4K3 b - e3 0 1",
         }) {
        SCOPED_TRACE(fen);
        const std::string out = search(std::string("position fen ") + fen, "go depth 3");
        EXPECT_EQ(out.find("WARNING"), std::string::npos) << out;
        expect_clean_search(out);
    }
}

} // namespace
