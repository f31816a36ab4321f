// Whole outputs of depth-limited searches through the real executable: a mate in one and the
// early end it causes, a checkmated and a stalemated side, a repetition scored as a draw; and
// the same bytes from the 64-bit and the 32-bit build.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <set>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "e2e/engine_process.h"
#include "e2e/report_fields.h"

using vorun_test::identification;
using vorun_test::lines_of;
using vorun_test::run_engine;
using vorun_test::without_nps;

namespace {

// The search output after the handshake, which every run here starts with.
std::string search_output(const std::string& input) {
    const auto r = run_engine("uci\n" + input);
    EXPECT_EQ(r.exit_status, 0);
    EXPECT_EQ(r.output.substr(0, identification.size()), identification);
    const std::string out = r.output.substr(identification.size());
    EXPECT_EQ(out.find("ERROR"), std::string::npos) << out;
    EXPECT_EQ(out.find("white test_"), std::string::npos) << out;
    return out;
}

// The score of a search report line; fails the test when the line is not one.
long long score_of(const std::string& line) {
    const auto report = vorun_test::parse_report(line);
    EXPECT_TRUE(report) << line;
    return report ? report->score : 0;
}

TEST(Search, MateInOneEndsTheSearchAfterTheFirstIteration) {
    // The capture that mates is the only capture, so it is searched first; every later root
    // move leaves the best score as it was and writes only an empty line.
    const struct {
        const char* fen;
        const char* mate;
        std::set<std::string> others;
    } cases[] = {
        {"r5k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1", "a1a8",
         {"g1f1", "g1h1", "g1f2", "g1g2", "g1h2", "a1a2", "a1a3", "a1a4", "a1a5", "a1a6", "a1a7", "a1b1", "a1c1", "a1d1",
          "a1e1", "a1f1"}},
        {"r5k1/8/8/8/8/8/5PPP/R5K1 b - - 0 1", "a8a1",
         {"g8f8", "g8h8", "g8f7", "g8g7", "g8h7", "a8a2", "a8a3", "a8a4", "a8a5", "a8a6", "a8a7", "a8b8", "a8c8", "a8d8",
          "a8e8", "a8f8"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fen);
        const std::string mate = c.mate;
        const auto lines = lines_of(search_output(std::string("position fen ") + c.fen + "\ngo depth 3\n"));
        const std::size_t others = c.others.size();
        ASSERT_EQ(lines.size(), 2 + 2 * others + 2);
        EXPECT_EQ(lines[0], "info currmove " + mate + " currmovenumber 1 depth 1");
        EXPECT_EQ(lines[1], "info  depth 1 seldepth 1 score mate 1 nodes 1 pv " + mate + "  ");
        std::set<std::string> seen;
        for (std::size_t k = 0; k < others; ++k) {
            const std::string& current = lines[2 + 2 * k];
            // The move itself is checked by the set of moves seen.
            const std::string move = current.substr(14, 4);
            EXPECT_EQ(current, "info currmove " + move + " currmovenumber " + std::to_string(k + 2) + " depth 1");
            seen.insert(move);
            EXPECT_EQ(lines[3 + 2 * k], "");
        }
        EXPECT_EQ(seen, c.others);
        EXPECT_EQ(without_nps(lines[2 + 2 * others]), "info  nps _ depth 1 seldepth 1 score mate 1 nodes " +
                                                          std::to_string(others + 1) + " pv " + mate + " ");
        EXPECT_EQ(lines.back(), "bestmove " + mate);
    }
}

TEST(Search, NoLegalRootMove) {
    const struct {
        const char* fen;
        const char* expected;
    } cases[] = {
        // Checkmated: a mate score at once, so the first iteration is the last.
        {"6k1/8/8/8/8/8/5PPP/r5K1 w - - 0 1",
         "info  nps 0 depth 1 seldepth 0 score mate 0 nodes 0 pv \nbestmove 0000\n"},
        {"R5k1/5ppp/8/8/8/8/8/6K1 b - - 0 1",
         "info  nps 0 depth 1 seldepth 0 score mate 0 nodes 0 pv \nbestmove 0000\n"},
        // Stalemated: a draw every iteration, up to the depth asked for.
        {"7k/8/8/8/8/8/5q2/7K w - - 0 1",
         "info  nps 0 depth 1 seldepth 0 score cp 0 nodes 0 pv \n"
         "info  nps 0 depth 2 seldepth 0 score cp 0 nodes 0 pv \n"
         "info  nps 0 depth 3 seldepth 0 score cp 0 nodes 0 pv \n"
         "bestmove 0000\n"},
        {"7k/5Q2/6K1/8/8/8/8/8 b - - 0 1",
         "info  nps 0 depth 1 seldepth 0 score cp 0 nodes 0 pv \n"
         "info  nps 0 depth 2 seldepth 0 score cp 0 nodes 0 pv \n"
         "info  nps 0 depth 3 seldepth 0 score cp 0 nodes 0 pv \n"
         "bestmove 0000\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fen);
        // A search before leaves a best line behind; it must not be named here.
        const std::string out =
            search_output("position startpos\ngo depth 1\nposition fen " + std::string(c.fen) + "\ngo depth 3\n");
        const std::size_t first_end = out.find('\n', out.find("bestmove ")) + 1;
        EXPECT_EQ(out.substr(first_end), c.expected);
    }
}

TEST(Search, RepetitionScoresZero) {
    // White's one legal move, Kb1-a1, brings back the position after the game's first move.
    // At depth 1 the reply is the horizon, where no repetition is looked for; at depth 2 it is
    // a draw, in spite of black's two rooks.
    const auto lines = lines_of(search_output(
        "position fen 2r4k/8/8/8/8/8/7r/1K6 w - - 0 1 moves b1a1 h8g8 a1b1 g8h8\ngo depth 2\n"));
    ASSERT_EQ(lines.size(), 7u);
    EXPECT_EQ(lines[0], "info currmove b1a1 currmovenumber 1 depth 1");
    // At depth 1 black's rooks count: a loss for white.
    const long long depth_1 = score_of(lines[1]);
    EXPECT_LT(depth_1, 0);
    EXPECT_EQ(lines[1], "info  depth 1 seldepth 1 score cp " + std::to_string(depth_1) + " nodes 1 pv b1a1  ");
    EXPECT_EQ(without_nps(lines[2]),
              "info  nps _ depth 1 seldepth 1 score cp " + std::to_string(depth_1) + " nodes 1 pv b1a1 ");
    EXPECT_EQ(lines[3], "info currmove b1a1 currmovenumber 1 depth 2");
    EXPECT_EQ(lines[4], "info  depth 2 seldepth 1 score cp 0 nodes 1 pv b1a1  ");
    EXPECT_EQ(without_nps(lines[5]), "info  nps _ depth 2 seldepth 1 score cp 0 nodes 2 pv b1a1 ");
    EXPECT_EQ(lines[6], "bestmove b1a1");
}

TEST(Search, LastPerMoveLineIsRememberedAcrossSearches) {
    // The same search twice: the second one's only per-move report has the score and depth
    // of the last line written, so it shrinks to an empty line.
    const std::string search = "position fen 2r4k/8/8/8/8/8/7r/1K6 w - - 0 1\ngo depth 1\n";
    const auto lines = lines_of(search_output(search + search));
    ASSERT_EQ(lines.size(), 8u);
    EXPECT_EQ(lines[4], "info currmove b1a1 currmovenumber 1 depth 1");
    EXPECT_EQ(lines[5], "");
    EXPECT_EQ(lines[6].substr(lines[6].find(" depth")), lines[2].substr(lines[2].find(" depth")));
    EXPECT_EQ(lines[7], "bestmove b1a1");
}

// --- The two builds side by side -------------------------------------------------------

// The other build's engine next to this one, or empty when it was not built.
std::string sibling_engine() {
    std::string path = vorun_test::engine_path();
    if (path.size() < 2) return {};
    const std::string tail = path.substr(path.size() - 2);
    if (tail != "64" && tail != "32") return {};
    path.replace(path.size() - 2, 2, tail == "64" ? "32" : "64");
    return access(path.c_str(), X_OK) == 0 ? path : std::string{};
}

// Runs an engine on `input` in a scratch directory and returns everything it wrote.
std::string run_program(const std::string& program, const std::string& input) {
    char dir[] = "/tmp/vorun-builds-XXXXXX";
    if (mkdtemp(dir) == nullptr) return "mkdtemp failed";
    const std::string input_file = std::string(dir) + "/input";
    if (std::FILE* f = std::fopen(input_file.c_str(), "w")) {
        std::fwrite(input.data(), 1, input.size(), f);
        std::fclose(f);
    }
    const std::string command = "cd '" + std::string(dir) + "' && timeout 120 '" + program + "' < input";
    std::string out;
    if (std::FILE* p = popen(command.c_str(), "r")) {
        char buffer[65536];
        for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, p)) > 0;) out.append(buffer, n);
        pclose(p);
    }
    const std::string cleanup = "rm -rf '" + std::string(dir) + "'";
    if (std::system(cleanup.c_str()) != 0) {
    }
    return out;
}

TEST(Search, BothBuildsPrintTheSameBytes) {
    const std::string other = sibling_engine();
    if (other.empty()) GTEST_SKIP() << "the other build's engine is not there";
    const char* const positions[] = {
        "position startpos\ngo depth 7\n",
        "position fen r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1\ngo depth 7\n",
        "position fen 8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1\ngo depth 7\n",
        "position fen r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1\ngo depth 7\n",
        "position startpos moves e2e4 c7c5 e4e5 d7d5\ngo depth 7\n",
        "position fen 8/1P6/8/8/8/8/6p1/k6K b - - 0 1\ngo depth 7\n",
        // An interrupted search: the stop is read at the first poll, after the same nodes in both.
        "position startpos\ngo depth 30\nstop\n",
    };
    for (const char* position : positions) {
        SCOPED_TRACE(position);
        const std::string input = std::string("uci\n") + position;
        const std::string mine = run_program(vorun_test::engine_path(), input);
        const std::string theirs = run_program(other, input);
        EXPECT_NE(mine.find("bestmove "), std::string::npos) << mine;
        EXPECT_EQ(mine.find("ERROR"), std::string::npos) << mine;
        EXPECT_EQ(mine.find("white test_"), std::string::npos) << mine;
        EXPECT_EQ(without_nps(mine), without_nps(theirs));
    }
}

} // namespace
