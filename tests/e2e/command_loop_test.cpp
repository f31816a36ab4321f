// The command loop through the real executable: dispatch order, replies and exit statuses.
#include <gtest/gtest.h>

#include "e2e/engine_process.h"

using vorun_test::run_engine;

namespace {

const std::string identification = "id name Vorun_x1_0_Beta\n"
                                   "id author Velmor\n"
                                   "option name Hash type spin default 1 min 1 max 1024\n"
                                   "uciok \n";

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

} // namespace
