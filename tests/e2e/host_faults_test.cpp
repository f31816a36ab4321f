// A host that misbehaves or goes away, through the real executable: the engine never hangs on
// its input, its output or its log file, and never outlives a host that has gone.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "e2e/engine_process.h"

using vorun_test::Engine_options;
using vorun_test::Engine_process;
using vorun_test::identification;
using vorun_test::lines_of;

namespace {

// Every case ends far sooner than this, also in the sanitizer builds; a hang runs into it.
constexpr double prompt_seconds = 5;

const std::string opening = "uci\nposition startpos moves e2e4 e7e5 g1f3 b8c6\n";
// White's legal moves after 1.e4 e5 2.Nf3 Nc6.
const std::set<std::string> legal_moves = {"a2a3", "a2a4", "b2b3", "b2b4", "c2c3", "c2c4", "d2d3", "d2d4", "g2g3",
                                           "g2g4", "h2h3", "h2h4", "f3d4", "f3e5", "f3g5", "f3h4", "f3g1", "b1a3",
                                           "b1c3", "f1e2", "f1d3", "f1c4", "f1b5", "f1a6", "d1e2", "e1e2", "h1g1"};

struct Step {
    enum Kind { send, pause, wait_for, stays_silent, close_input, close_output } kind;
    std::string text;   // what send writes; what wait_for waits for and stays_silent must not see
    double seconds = 0; // pause and stays_silent
};

Step send(std::string text) { return {Step::send, std::move(text)}; }
Step pause(double seconds) { return {Step::pause, {}, seconds}; }
Step wait_for(std::string marker) { return {Step::wait_for, std::move(marker)}; }
Step stays_silent(std::string marker, double seconds) { return {Step::stays_silent, std::move(marker), seconds}; }
Step close_input() { return {Step::close_input, {}}; }
Step close_output() { return {Step::close_output, {}}; }

struct Fault_case {
    const char* what;
    Engine_options options;
    std::vector<Step> steps;
    int status;                          // once the steps are done, without any further input
    int bestmoves;                       // bestmove lines expected, each with a legal move
    std::optional<int> last_depth = {};  // depth of the last iteration line, when it matters
    std::vector<std::string> lines = {}; // lines the output must hold besides
};

int depth_of_iteration(const std::string& line) {
    const std::size_t at = line.find(" depth ");
    return at == std::string::npos ? -1 : std::atoi(line.c_str() + at + 7);
}

void run_case(const Fault_case& c) {
    SCOPED_TRACE(c.what);
    Engine_process engine(c.options);
    for (const Step& step : c.steps) {
        switch (step.kind) {
        case Step::send: engine.send(step.text); break;
        case Step::pause: engine.wait_for("\x01", step.seconds); break; // reading, as a host would
        case Step::wait_for: ASSERT_TRUE(engine.wait_for(step.text, prompt_seconds)) << engine.output(); break;
        case Step::stays_silent: ASSERT_FALSE(engine.wait_for(step.text, step.seconds)) << engine.output(); break;
        case Step::close_input: engine.close_input(); break;
        case Step::close_output: engine.close_output(); break;
        }
    }
    EXPECT_EQ(engine.wait_exit(prompt_seconds), c.status) << "-1000: still running";

    int bestmoves = 0;
    int last_depth = -1;
    std::vector<std::string> lines = lines_of(engine.output());
    for (const std::string& line : lines) {
        if (line.rfind("bestmove ", 0) == 0) {
            ++bestmoves;
            EXPECT_EQ(legal_moves.count(line.substr(9)), 1u) << line;
        }
        if (line.rfind("info  nps ", 0) == 0) last_depth = depth_of_iteration(line);
    }
    EXPECT_EQ(bestmoves, c.bestmoves) << engine.output();
    if (c.last_depth) {
        EXPECT_EQ(last_depth, *c.last_depth) << engine.output();
    }
    for (const std::string& wanted : c.lines)
        EXPECT_NE(std::find(lines.begin(), lines.end(), wanted), lines.end()) << wanted << "\n" << engine.output();
}

TEST(HostFaults, EngineEndsPromptlyAndAnswersWhatItStillCan) {
    const std::string overlong(70000, 'x');
    const Fault_case cases[] = {
        // The input ends: an infinite search can no longer be stopped, so it stops at once.
        {"input closed during go infinite", {}, {send(opening + "go infinite\n"), close_input()}, 0, 1},
        {"input closed during go infinite after a line without its line feed",
         {},
         {send(opening + "go infinite\n"), wait_for("info currmove"), send("isrea"), pause(0.2), close_input()},
         0,
         1},
        // A search with a limit of its own runs to it.
        {"input closed during go depth 6", {}, {send(opening + "go depth 6\n"), close_input()}, 0, 1, 6},
        // The reader fails for good: nothing after the line is read, stop and quit included.
        {"line longer than the limit during go infinite",
         {},
         {send(opening + "go infinite\n"), wait_for("info currmove"), send(overlong + "\n"), pause(0.3), send("stop\n"),
          pause(0.3), send("quit\n")},
         0,
         1},
        // A partial line never holds up a search, and is not lost: it is read once it is whole.
        {"partial line during go movetime, completed after the search",
         {},
         {send(opening + "go movetime 300\nisrea"), wait_for("bestmove"), send("dy\n"), wait_for("readyok"),
          close_input()},
         0,
         1,
         {},
         {"readyok "}},
        {"partial stop during go infinite, completed later",
         {},
         {send(opening + "go infinite\n"), wait_for("info currmove"), send("sto"), stays_silent("bestmove", 0.5),
          send("p\n"), wait_for("bestmove"), close_input()},
         0,
         1},
        // Standard output fails for good: the host has gone, the engine goes too.
        {"output closed during go infinite, SIGPIPE ignored",
         {},
         {send(opening + "go infinite\n"), wait_for("info currmove"), close_output()},
         1,
         0},
        {"both pipes closed during go infinite, SIGPIPE ignored",
         {},
         {send(opening + "go infinite\n"), wait_for("info currmove"), close_output(), close_input()},
         1,
         0},
    };
    for (const Fault_case& c : cases) run_case(c);
}

// What only a POSIX host can hand over: a FIFO, non-blocking descriptors, a full device, SIGPIPE.
TEST(HostFaults, PosixHandlesNeverHoldTheEngine) {
    const Fault_case cases[] = {
        {"log file a FIFO without a reader", {.fifo_log = true}, {send(opening + "go depth 1\nquit\n")}, 1, 1, 1},
        // Nothing to read yet on a non-blocking input is not the end of it.
        {"non-blocking input with commands arriving later",
         {.non_blocking_input = true},
         {pause(0.3), send("uci\n"), wait_for("uciok"), pause(0.2), send(opening.substr(4) + "go infinite\n"),
          wait_for("info currmove"), pause(0.2), send("stop\n"), wait_for("bestmove"), pause(0.2), send("isready\n"),
          wait_for("readyok"), close_input()},
         0,
         1,
         {},
         {"readyok "}},
        {"partial stop on a non-blocking input during go infinite, completed later",
         {.non_blocking_input = true},
         {send(opening + "go infinite\n"), wait_for("info currmove"), send("sto"), stays_silent("bestmove", 0.5),
          send("p\n"), wait_for("bestmove"), close_input()},
         0,
         1},
        // Standard output fails for good: the host has gone, the engine goes too.
        {"output to /dev/full", {.output_file = "/dev/full"}, {send(opening + "go infinite\n")}, 1, 0},
        {"output closed during go infinite, SIGPIPE at its default",
         {.default_sigpipe = true},
         {send(opening + "go infinite\n"), wait_for("info currmove"), close_output()},
         -SIGPIPE,
         0},
    };
    for (const Fault_case& c : cases) run_case(c);
}

// A host that reads its pipe late: a full non-blocking output is waited for, no reply dropped.
TEST(HostFaults, FullNonBlockingOutputLosesNoReply) {
    constexpr int count = 10000; // replies well beyond what the pipe holds
    std::string input = "uci\n";
    std::string expected = identification;
    for (int i = 0; i < count; ++i) {
        input += "isready\n";
        expected += "readyok \n\n";
    }
    Engine_process engine({.non_blocking_output = true});
    engine.send(input);
    std::this_thread::sleep_for(std::chrono::milliseconds(500)); // the pipe fills meanwhile
    engine.close_input();
    EXPECT_EQ(engine.wait_exit(prompt_seconds), 0);
    EXPECT_EQ(engine.output().size(), expected.size());
    EXPECT_TRUE(engine.output() == expected) << "replies lost or mangled";
}

} // namespace
