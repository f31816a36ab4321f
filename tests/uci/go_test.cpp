// The go line: keyword reading, the unusable line, the precedence of the limits, the clock
// budget and the table age.
#include <gtest/gtest.h>

#include <string>

#include "hash/hash.h"
#include "search/iterative_deepening.h"
#include "support/fixtures.h"
#include "support/stdout_capture.h"
#include "uci/go.h"

using namespace vorun;

namespace {

// Checks how a go line becomes search limits. parse_go fills the global go_params and tells
// whether the line is usable; choose_limits then turns those fields, the side to move and the
// number of moves played into a depth limit and a time budget in seconds. go_command runs the
// whole command and advances the hash age. This value marks an absent clock or movetime, and also
// a search without a time budget.
constexpr double none = -1;
// Depth keeps its low 8 bits, so 300 becomes 300 - 256 = 44. An explicit depth of 255 cannot be
// told from an absent one, which leaves that line unusable.
constexpr int no_number = 255;

// Times are in milliseconds on the line and in seconds in the fields: movetime 1500 is stored as
// 1.5. An absent increment is 0, not none.
struct Parse_case {
    const char* line;
    bool usable;
    int depth;
    double wtime, btime, winc, binc, movetime;
    int movestogo;
    int infinite;
};

// A line is usable with a depth, infinite, a movetime or at least one clock; increments or
// movestogo alone are not enough. A clock of -1000 is stored as -1, the mark of an absent one, so
// the line with two such clocks is refused.
TEST(GoParse, KeywordsAndUsability) {
    const Parse_case cases[] = {
        {"go depth 6", true, 6, none, none, 0, 0, none, no_number, 0},
        {"go depth 300", true, 44, none, none, 0, 0, none, no_number, 0}, // low 8 bits
        {"go depth 255", false, no_number, none, none, 0, 0, none, no_number, 0},
        {"go depth 0", true, 0, none, none, 0, 0, none, no_number, 0},
        {"go depth  7", true, 7, none, none, 0, 0, none, no_number, 0}, // the rest of the line, blanks skipped
        {"go depth 3 depth 9", true, 3, none, none, 0, 0, none, no_number, 0}, // first occurrence
        {"go infinite", true, no_number, none, none, 0, 0, none, no_number, 1},
        {"go movetime 3000", true, no_number, none, none, 0, 0, 3.0, no_number, 0},
        {"go movetime 1500x", true, no_number, none, none, 0, 0, 1.5, no_number, 0},
        {"go wtime 60000 btime 30000 winc 1000 binc 500", true, no_number, 60, 30, 1, 0.5, none, no_number, 0},
        {"go btime 2500", true, no_number, none, 2.5, 0, 0, none, no_number, 0},
        // A clock number ends at the next space, so a second blank leaves nothing to read.
        {"go wtime  5000 btime 5000", true, no_number, 0, 5, 0, 0, none, no_number, 0},
        {"go movestogo 40 wtime 60000 btime 60000", true, no_number, 60, 60, 0, 0, none, 40, 0},
        {"go wtime -1000 btime -1000", false, no_number, none, none, 0, 0, none, no_number, 0},
        {"go ponder wtime 60000 btime 60000", true, no_number, 60, 60, 0, 0, none, no_number, 0},
        {"go", false, no_number, none, none, 0, 0, none, no_number, 0},
        {"go nodes 1000", false, no_number, none, none, 0, 0, none, no_number, 0},
        {"go mate 3", false, no_number, none, none, 0, 0, none, no_number, 0},
        {"go winc 1000 binc 1000", false, no_number, none, none, 1, 1, none, no_number, 0},
        // A keyword standing last reads the number 0.
        {"go depth", true, 0, none, none, 0, 0, none, no_number, 0},
        {"go movetime", true, no_number, none, none, 0, 0, 0, no_number, 0},
        {"go wtime", true, no_number, 0, none, 0, 0, none, no_number, 0},
        {"go wtime 1000 btime ", true, no_number, 1, 0, 0, 0, none, no_number, 0},
        {"go movestogo", false, no_number, none, none, 0, 0, none, 0, 0},
    };
    for (const Parse_case& c : cases) {
        SCOPED_TRACE(c.line);
        // This call must come before the field checks, because they read the global it fills. The
        // fields are checked for refused lines as well.
        EXPECT_EQ(parse_go(c.line), c.usable);
        const Go_params& g = go_params;
        EXPECT_EQ(g.depth, c.depth);
        EXPECT_EQ(g.wtime, c.wtime);
        EXPECT_EQ(g.btime, c.btime);
        EXPECT_EQ(g.winc, c.winc);
        EXPECT_EQ(g.binc, c.binc);
        EXPECT_EQ(g.movetime, c.movetime);
        EXPECT_EQ(g.movestogo, c.movestogo);
        EXPECT_EQ(g.infinite, c.infinite);
    }
}

// The first line sets all eight fields, so a field that parse_go did not reset would show up after
// the bare "go".
TEST(GoParse, NothingCarriesOverFromTheLastLine) {
    ASSERT_TRUE(parse_go("go depth 5 movestogo 3 wtime 100 btime 100 winc 7 binc 7 movetime 9 infinite"));
    EXPECT_FALSE(parse_go("go"));
    const Go_params& g = go_params;
    EXPECT_EQ(g.depth, no_number);
    EXPECT_EQ(g.movestogo, no_number);
    EXPECT_EQ(g.wtime, none);
    EXPECT_EQ(g.btime, none);
    EXPECT_EQ(g.winc, 0);
    EXPECT_EQ(g.binc, 0);
    EXPECT_EQ(g.movetime, none);
    EXPECT_EQ(g.infinite, 0);
}

struct Limit_case {
    const char* line;
    U8 colour;
    unsigned moves_played;
    int depth_limit;
    double budget;
};

// With 41 moves played the divisor is 60 - 41 / 2 = 40, the halving being a whole-number one, so
// 60 s and a 1 s increment give (0.2 + 1.5) / 3. With 100 played, 60 - 50 = 10 is raised to 20. A
// movetime is divided by 3 too: 3000 gives 1.0. The movestogo 40 line still expects a divisor of
// 60.
TEST(GoLimits, PrecedenceAndBudget) {
    const Limit_case cases[] = {
        // The depth wins over everything else on the line.
        {"go depth 6 wtime 1000 btime 1000", white, 0, 6, none},
        {"go depth 6 infinite movetime 500", white, 0, 6, none},
        {"go depth 0", white, 0, 0, none},
        {"go infinite", white, 0, 50, none},
        {"go infinite wtime 5000 btime 5000", black, 0, 50, none},
        {"go infinite movetime 3000", white, 0, 50, none},
        {"go movetime 3000", white, 0, 50, 1.0},
        {"go movetime 3000 wtime 600 btime 600", black, 0, 50, 1.0},
        // Clocks: (increment x 0.2 + clock / moves-to-go) / 3, moves-to-go = max(60 - n/2, 20).
        {"go wtime 60000 btime 60000 winc 1000 binc 1000", white, 0, 50, 1.2 / 3},
        {"go wtime 60000 btime 60000 winc 1000 binc 1000", white, 100, 50, 3.2 / 3},
        {"go wtime 60000 btime 60000 winc 1000 binc 1000", white, 80, 50, 3.2 / 3},
        {"go wtime 60000 btime 60000 winc 1000 binc 1000", white, 41, 50, (0.2 + 60.0 / 40) / 3},
        {"go wtime 60000 btime 30000 winc 1000 binc 3000", black, 0, 50, (0.6 + 0.5) / 3},
        {"go movestogo 40 wtime 60000 btime 60000", white, 0, 50, 1.0 / 3},
        // The side to move's own clock counts, missing or not: -1 second.
        {"go btime 60000", white, 0, 50, (-1.0 / 60) / 3},
        {"go wtime 60000", black, 10, 50, (-1.0 / 55) / 3},
    };
    for (const Limit_case& c : cases) {
        SCOPED_TRACE(c.line);
        // choose_limits gets the line's values through go_params, so the line has to be parsed
        // first.
        ASSERT_TRUE(parse_go(c.line));
        const Search_limits limits = choose_limits(c.colour, c.moves_played);
        EXPECT_EQ(limits.depth_limit, c.depth_limit);
        // The expected budget is worked out by separate arithmetic and may round differently in
        // the last bits, so it is not compared exactly.
        EXPECT_DOUBLE_EQ(limits.time_budget, c.budget);
    }
}

// Each go adds one to the age, and 251 wraps to 1, so 0 is not reached again. A start value above
// the range, 255, also gives 1.
TEST(GoCommand, AgesRunOneToTwoHundredFiftyOne) {
    // The rook on h2 covers the second rank and the one on c8 the c file, so the bestmove line is
    // known even though no iteration runs.
    vorun_test::set_position("2r4k/8/8/8/8/8/7r/1K6 w - - 0 1"); // b1a1 is the one legal move
    const struct {
        U8 before, after;
    } cases[] = {{0, 1}, {1, 2}, {250, 251}, {251, 1}, {255, 1}};
    for (const auto& c : cases) {
        hash.hash_age = c.before;
        std::string written;
        {
            vorun_test::Stdout_capture quiet;
            go_command("go depth 0"); // no iteration: only the bestmove line
            written = quiet.text();
        }
        // The braces turn the U8 into an int, so that the message shows a number and not a
        // character.
        EXPECT_EQ(hash.hash_age, c.after) << "from " << int{c.before};
        EXPECT_EQ(written, "bestmove b1a1\n");
    }
}

} // namespace
