// The go command through the real executable: unusable lines, depth 0, the limits and the
// clock, and the commands read while a search runs ("stop", "quit", anything else).
#include <gtest/gtest.h>

#include <string>
#include <unistd.h>
#include <vector>

#include "e2e/engine_process.h"
#include "e2e/report_fields.h"

using vorun_test::Engine_process;
using vorun_test::identification;
using vorun_test::lines_of;
using vorun_test::parse_report;
using vorun_test::run_engine;

namespace {

bool starts_with(const std::string& s, const std::string& prefix) { return s.rfind(prefix, 0) == 0; }

// Fields of an "info  nps" line.
struct Iteration {
    int depth = 0;
    std::string score; // "cp 12" or "mate 3"
    std::vector<std::string> pv;
};

Iteration parse_iteration(const std::string& line) {
    const auto report = parse_report(line);
    Iteration it;
    EXPECT_TRUE(report && report->nps) << line;
    if (!report) return it;
    it.depth = static_cast<int>(report->depth);
    it.score = report->score_kind + " " + std::to_string(report->score);
    it.pv = report->pv;
    return it;
}

std::vector<Iteration> iterations_of(const std::string& out) {
    std::vector<Iteration> result;
    for (const std::string& line : lines_of(out))
        if (starts_with(line, "info  nps ")) result.push_back(parse_iteration(line));
    return result;
}

std::string best_move_of(const std::string& out) {
    const std::size_t at = out.rfind("bestmove ");
    if (at == std::string::npos) return {};
    return out.substr(at + 9, out.find('\n', at) - at - 9);
}

void expect_clean(const std::string& out) {
    EXPECT_EQ(out.find("ERROR"), std::string::npos) << out;
    EXPECT_EQ(out.find("white test_"), std::string::npos) << out;
}

TEST(Go, UnusableLineEndsTheProcess) {
    const char* const lines[] = {
        "go", "go nodes 1000", "go mate 3", "go depth 255", "go wtime -1000 btime -1000", "go winc 100 binc 100",
        "go movestogo 30", "go ponder",
    };
    for (const char* line : lines) {
        SCOPED_TRACE(line);
        const auto r = run_engine(std::string("uci\nposition startpos\n") + line + "\nisready\n");
        EXPECT_EQ(r.output, identification + "Vorun: illegal go command. I am terminated.\n");
        EXPECT_EQ(r.exit_status, 1);
    }
}

TEST(Go, DepthZeroNamesTheFirstLegalMoveWithoutSearching) {
    const struct {
        const char* position;
        const char* best;
    } cases[] = {
        {"position startpos", "b1a3"},
        // In check from the rook: the king's first move in list order, to d1, is covered by the bishop.
        {"position fen 4r2k/8/8/8/b7/8/8/4K3 w - - 0 1", "e1f1"},
        {"position fen 7k/8/8/8/8/8/5q2/7K w - - 0 1", "0000"},   // stalemate
        {"position fen 6k1/8/8/8/8/8/5PPP/r5K1 w - - 0 1", "0000"}, // checkmate
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.position);
        const auto r = run_engine(std::string("uci\n") + c.position + "\ngo depth 0\n");
        EXPECT_EQ(r.output, identification + "bestmove " + c.best + "\n");
        EXPECT_EQ(r.exit_status, 0);
    }
}

TEST(Go, IterationsRunUpToTheLimit) {
    const struct {
        const char* input;
        int last_depth;
    } cases[] = {
        {"position startpos\ngo depth 3\n", 3},
        {"position startpos\ngo depth 3 wtime 1000 btime 1000\n", 3}, // the depth wins
        // A budget below zero: depth 4 is always searched, and then the search ends.
        {"position startpos\ngo btime 60000\n", 4},
        // No iteration beyond depth 50, with or without a depth limit.
        {"position fen 7k/8/8/8/8/8/5q2/7K w - - 0 1\ngo depth 60\n", 50},
        {"position fen 7k/8/8/8/8/8/5q2/7K w - - 0 1\ngo infinite\n", 50},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.input);
        const auto r = run_engine(std::string("uci\n") + c.input);
        EXPECT_EQ(r.exit_status, 0);
        expect_clean(r.output);
        const auto its = iterations_of(r.output);
        ASSERT_EQ(static_cast<int>(its.size()), c.last_depth);
        for (int d = 1; d <= c.last_depth; ++d) EXPECT_EQ(its[d - 1].depth, d);
        EXPECT_EQ(best_move_of(r.output), its.back().pv.empty() ? "0000" : its.back().pv.front());
    }
}

// What a search cut short by "stop" must look like: the root moves after the stop are still
// announced but not reported (and their number no longer grows), the iteration line shows the
// best of the moves that finished, or is left out when none did, and bestmove is the first move
// of the last iteration line written.
void expect_stopped_search(const std::string& out) {
    expect_clean(out);
    const auto lines = lines_of(out);
    ASSERT_FALSE(lines.empty());
    ASSERT_TRUE(starts_with(lines.back(), "bestmove ")) << out;

    // The interrupted iteration: from its first "info currmove" line to the end.
    std::size_t last_iteration_line = lines.size();
    for (std::size_t i = 0; i < lines.size(); ++i)
        if (starts_with(lines[i], "info  nps ")) last_iteration_line = i;
    ASSERT_NE(last_iteration_line, lines.size()) << "no iteration line at all";
    int last_depth = 0;
    for (const std::string& line : lines)
        if (starts_with(line, "info currmove ")) last_depth = std::stoi(line.substr(line.rfind(' ') + 1));
    std::size_t start = 0;
    for (std::size_t i = 0; i < lines.size(); ++i)
        if (starts_with(lines[i], "info currmove ") && std::stoi(lines[i].substr(lines[i].rfind(' ') + 1)) == last_depth) {
            start = i;
            break;
        }

    // Within it: each announced move is followed by its report (an empty line, a full line, or
    // both) until the stop; from then on only announcements, under the number of the move
    // that was cut short.
    std::string last_report;
    int reported = 0, unreported = 0;
    std::size_t i = start;
    while (i < lines.size() && starts_with(lines[i], "info currmove ")) {
        const std::string& current = lines[i++];
        EXPECT_NE(current.find(" currmovenumber " + std::to_string(reported + 1) + " depth "), std::string::npos)
            << current;
        bool report = false;
        if (i < lines.size() && lines[i].empty()) {
            ++i;
            report = true;
        }
        if (i < lines.size() && starts_with(lines[i], "info  depth ")) {
            last_report = lines[i++];
            report = true;
        }
        if (!report) {
            ++unreported;
        } else {
            EXPECT_EQ(unreported, 0) << "reported after the stop: " << current;
            ++reported;
        }
    }
    EXPECT_GE(unreported, 1) << "the stop did not cut the iteration short";

    const Iteration last = parse_iteration(lines[last_iteration_line]);
    if (reported == 0) {
        // Nothing finished: no line for this depth, the previous iteration stands.
        EXPECT_EQ(last.depth, last_depth - 1);
        EXPECT_LT(last_iteration_line, start);
    } else {
        EXPECT_EQ(last.depth, last_depth);
        EXPECT_EQ(last_iteration_line, i);
        ASSERT_FALSE(last_report.empty());
        const auto report = parse_report(last_report);
        ASSERT_TRUE(report && !report->nps) << last_report;
        EXPECT_EQ(last.score, report->score_kind + " " + std::to_string(report->score));
        EXPECT_EQ(last.pv, report->pv);
    }
    ASSERT_FALSE(last.pv.empty());
    EXPECT_EQ(best_move_of(out), last.pv.front());
}

TEST(Go, StopReadDuringTheSearch) {
    // Every poll reads one line, so the lines before "stop" move the point where it lands;
    // other lines are dropped, never answered and never run after the search.
    const char* const before_stop[] = {"", "isready\n", "isready\nucinewgame\n", "position startpos moves e2e4\nstop \n",
                                       "go depth 1\nstop\r\r\nquit \nisready\n"};
    for (const char* junk : before_stop) {
        SCOPED_TRACE(junk);
        const auto r = run_engine(std::string("uci\nposition startpos\ngo depth 40\n") + junk + "stop\n");
        EXPECT_EQ(r.exit_status, 0);
        ASSERT_EQ(r.output.substr(0, identification.size()), identification);
        const std::string out = r.output.substr(identification.size());
        EXPECT_EQ(out.find("readyok"), std::string::npos);
        EXPECT_EQ(out.find("WARNING"), std::string::npos);
        EXPECT_EQ(out.find("bestmove "), out.rfind("bestmove ")) << "one search only";
        expect_stopped_search(out);
    }
}

TEST(Go, InfiniteSearchEndsOnStop) {
    Engine_process engine;
    engine.send("uci\nposition fen r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1\n"
                "go infinite\n");
    ASSERT_TRUE(engine.wait_for("info currmove", 30));
    engine.send("isready\n"); // consumed by the search, never answered
    ASSERT_TRUE(engine.wait_for(" depth 5\n", 30));
    engine.send("stop\n");
    ASSERT_TRUE(engine.wait_for("bestmove ", 10)) << "no bestmove after stop";
    engine.send("isready\n");
    ASSERT_TRUE(engine.wait_for("readyok", 10));
    engine.close_input();
    EXPECT_EQ(engine.wait_exit(), 0);
    const std::string& all = engine.output();
    const std::string out = all.substr(identification.size(), all.find("readyok") - identification.size());
    EXPECT_EQ(all.find("readyok"), all.rfind("readyok")) << "the isready sent during the search was answered";
    expect_stopped_search(out);
}

TEST(Go, QuitDuringASearchEndsTheProcess) {
    Engine_process engine;
    engine.send("uci\nposition startpos\ngo infinite\n");
    ASSERT_TRUE(engine.wait_for(" depth 4\n", 30));
    engine.send("quit\n");
    EXPECT_EQ(engine.wait_exit(30), 1);
    const std::string& out = engine.output();
    const std::string message = "Vorun: quit command. I am terminated.\n";
    ASSERT_GE(out.size(), message.size());
    EXPECT_EQ(out.substr(out.size() - message.size()), message);
    EXPECT_EQ(out.find("bestmove"), std::string::npos);
}

// A host may hand over a file: every line is there at once, and the search still reads its own.
TEST(Go, StopAndQuitAreReadFromAFileDuringASearch) {
    char path[] = "/tmp/vorun-input-XXXXXX";
    const int descriptor = mkstemp(path);
    ASSERT_GE(descriptor, 0);
    const std::string input = "uci\nposition startpos\ngo infinite\nstop\nisready\ngo infinite\nquit\n";
    ASSERT_EQ(write(descriptor, input.data(), input.size()), static_cast<ssize_t>(input.size()));
    close(descriptor);
    Engine_process engine({.input_file = path});
    EXPECT_EQ(engine.wait_exit(30), 1) << "-1000: a search from a file never ended";
    unlink(path);
    const std::string& out = engine.output();
    EXPECT_EQ(out.find("bestmove"), out.rfind("bestmove")) << out;
    const std::size_t ready = out.find("readyok \n\n");
    EXPECT_LT(out.find("bestmove"), ready) << out;
    const std::string message = "Vorun: quit command. I am terminated.\n";
    ASSERT_GE(out.size(), message.size());
    EXPECT_EQ(out.substr(out.size() - message.size()), message);
}

TEST(Go, ClockGameAnswersWithinItsTime) {
    // A tenth of a game of ten seconds each: the budget is a few hundredths of a second, so
    // the search ends after depth 4 or soon after, long before the clock could run out.
    Engine_process engine;
    engine.send("uci\nposition startpos\ngo wtime 10000 btime 10000\n");
    ASSERT_TRUE(engine.wait_for("bestmove ", 10)) << "no answer within the ten seconds on the clock";
    engine.close_input();
    EXPECT_EQ(engine.wait_exit(), 0);
    const std::string& out = engine.output();
    expect_clean(out);
    const auto its = iterations_of(out);
    ASSERT_GE(its.size(), 4u);
    EXPECT_LT(its.back().depth, 50);
    EXPECT_EQ(best_move_of(out), its.back().pv.front());
}

} // namespace
