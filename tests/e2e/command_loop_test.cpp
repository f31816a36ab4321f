// The command loop through the real executable: dispatch order, replies and exit statuses.
#include <gtest/gtest.h>

#include <string>

#include "e2e/engine_process.h"

using vorun_test::identification;
using vorun_test::run_engine;

namespace {

TEST(CommandLoop, AnswersTheHandshakeAndQuitsWithStatusOne) {
    const auto r = run_engine("uci\nisready\nucinewgame\nfoo\nquit\n");
    EXPECT_EQ(r.output, identification + "readyok \n\nWARNING ! Unknown command\n");
    EXPECT_EQ(r.exit_status, 1);
}

TEST(CommandLoop, EndOfInputExitsWithStatusZero) {
    const auto r = run_engine("uci\nisready\n");
    EXPECT_EQ(r.output, identification + "readyok \n\n");
    EXPECT_EQ(r.exit_status, 0);
}


// Dispatch is by the command word's leading characters, in a fixed order, case-sensitive and
// untrimmed.
TEST(CommandLoop, DispatchesByLeadingCharacters) {
    const std::string warning = "WARNING ! Unknown command\n";
    struct Case {
        std::string input;
        std::string output;
        int status;
    };
    const Case cases[] = {
        {"ucinewgame\n", "", 0},
        {"uciabc\n", identification, 0},
        {" uci\n", warning, 0},
        {"UCI\n", warning, 0},
        {"\n", warning, 0},
        {"stop\nponderhit\ndebug on\n", warning + warning + warning, 0},
        {"isready\r\n", "readyok \n\n", 0},
        {"isready", "readyok \n\n", 0}, // a last line without its line feed is still read
        {"uci\nsetoption name Threads value 4\nsetoption name Hash value 0\nisready\n",
         identification + "readyok \n\n", 0},
        {"quitting\nisready\n", "", 1},
        {"positionfoo\ngo depth 0\n", "bestmove b1a3\n", 0}, // the start position, first legal move
        {"uci\nposition startpos\ngofast\n", identification + "Vorun: illegal go command. I am terminated.\n", 1},
    };
    for (const Case& c : cases) {
        const auto r = run_engine(c.input);
        EXPECT_EQ(r.output, c.output) << c.input;
        EXPECT_EQ(r.exit_status, c.status) << c.input;
    }
}

// A line may hold 65,533 characters; a longer one ends the loop with status 0. A carriage
// return before the line feed still counts toward the length, so 65,532 fit before CR LF.
TEST(CommandLoop, LongestLineIsReadAndALongerOneEndsTheLoop) {
    struct Case {
        std::string input;
        std::string output;
    };
    const Case cases[] = {
        {std::string(65533, 'x') + "\nisready\n", "WARNING ! Unknown command\nreadyok \n\n"},
        {"isready\n" + std::string(65534, 'x') + "\nisready\nquit\n", "readyok \n\n"},
        {"isready\n" + std::string(200000, 'u') + "\nquit\n", "readyok \n\n"},
        {std::string(65532, 'x') + "\r\nisready\r\n", "WARNING ! Unknown command\nreadyok \n\n"},
        {"isready\r\n" + std::string(65533, 'x') + "\r\nisready\r\nquit\r\n", "readyok \n\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.input.substr(0, 12) + "... (" + std::to_string(c.input.size()) + " bytes)");
        const auto r = run_engine(c.input);
        EXPECT_EQ(r.output, c.output);
        EXPECT_EQ(r.exit_status, 0);
    }
}

} // namespace
