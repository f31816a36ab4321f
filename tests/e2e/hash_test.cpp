// The transposition table through the real executable: its fatal messages and exit status, the
// largest size, and a new game that leaves no trace in a later search.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "e2e/engine_process.h"
#include "e2e/report_fields.h"

using vorun_test::identification;
using vorun_test::run_engine;

namespace {

// The output of each search, up to and including its bestmove line; the nps figures, which
// depend on the clock, are blanked.
std::vector<std::string> searches_of(const std::string& output) {
    const std::string text = vorun_test::without_nps(output);
    std::vector<std::string> searches;
    std::size_t start = text.find("uciok \n");
    if (start == std::string::npos) return searches;
    start += 7;
    for (std::size_t at; (at = text.find("bestmove ", start)) != std::string::npos;) {
        const std::size_t end = text.find('\n', at);
        if (end == std::string::npos) break;
        searches.push_back(text.substr(start, end + 1 - start));
        start = end + 1;
    }
    return searches;
}

} // namespace

TEST(HashEndToEnd, UsingTheTableBeforeUciEndsWithItsMessage) {
    struct Case {
        const char* input;
        std::string output;
        int status;
    };
    const Case cases[] = {
        // "освобождать нечего " in Windows-1251.
        {"setoption name Hash value 8\n", "\xee\xf1\xe2\xee\xe1\xee\xe6\xe4\xe0\xf2\xfc \xed\xe5\xf7\xe5\xe3\xee \n", 1},
        {"go depth 1\n", "Hash::look_hash_move  p_hash_moves == NULL \n", 1},
        {"position startpos\ngo depth 1\n", "Hash::look_hash_move  p_hash_moves == NULL \n", 1},
        // Requests that do not name a size never reach the table.
        {"setoption name Hash value 0\nsetoption name Threads value 4\n", "", 0},
    };
    for (const Case& c : cases) {
        const auto r = run_engine(c.input);
        EXPECT_EQ(r.output, c.output) << c.input;
        EXPECT_EQ(r.exit_status, c.status) << c.input;
    }
}

TEST(HashEndToEnd, LargestTableIsSetUpAndSearchedWith) {
    const auto r = run_engine("uci\nsetoption name Hash value 1024\nisready\nposition startpos\ngo depth 3\nquit\n");
    EXPECT_EQ(r.output.substr(0, identification.size() + 10), identification + "readyok \n\n");
    EXPECT_NE(r.output.find("\nbestmove "), std::string::npos) << r.output;
    EXPECT_EQ(r.exit_status, 1);
}

// The second and third searches start from the same report state, so their bytes agree exactly
// when the new game before each of them empties the table and resets its age.
TEST(HashEndToEnd, NewGameLeavesNoTraceInALaterSearch) {
    const char* positions[] = {
        "position startpos",
        "position fen r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
        "position startpos moves e2e4 e7e5 g1f3",
    };
    for (const char* position : positions) {
        const std::string search = std::string(position) + "\ngo depth 5\n";
        const auto fresh = run_engine("uci\n" + search + "ucinewgame\n" + search + "ucinewgame\n" + search);
        const auto kept = run_engine("uci\n" + search + "ucinewgame\n" + search + search);
        const std::vector<std::string> a = searches_of(fresh.output), b = searches_of(kept.output);
        ASSERT_EQ(a.size(), 3u) << position;
        ASSERT_EQ(b.size(), 3u) << position;
        EXPECT_EQ(a[1], a[2]) << position;
        // Without the new game the table carries over and the search takes another course.
        EXPECT_NE(b[1], b[2]) << position;
    }
}
