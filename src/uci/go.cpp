// Parsing of go lines and the time budget.
#include "uci/go.h"

#include <algorithm>

#include "board/zobrist.h"
#include "hash/hash.h"
#include "io/output.h"
#include "io/process.h"
#include "search/iterative_deepening.h"
#include "uci/number.h"

namespace vorun {

namespace {

// Turns a go line into a depth limit and a time budget in seconds, then starts the search.
// parse_go resets and fills the global go_params, which choose_limits reads, so parsing must come
// first. A budget of -1 stands for no time limit.
constexpr double milliseconds_per_second = 1000;
constexpr double increment_weight = 0.2;
constexpr int moves_to_go_base = 60;
constexpr int moves_to_go_floor = 20;
constexpr double budget_divisor = 3;
constexpr U8 last_age = 251; // searches use the table ages 1..last_age in turn

// The number after a keyword runs to the end of the line ...
std::int32_t number_after(std::string_view line, std::size_t keyword, std::size_t offset) {
    return decimal_value(text_from(line, keyword + offset));
}

// ... or, for the clock keywords, to the next space.
std::int32_t word_after(std::string_view line, std::size_t keyword, std::size_t offset) {
    std::string_view rest = text_from(line, keyword + offset);
    return decimal_value(rest.substr(0, rest.find(' ')));
}

} // namespace

bool parse_go(std::string_view line) {
    Go_params& g = go_params;
    g.wtime = g.btime = -1;
    g.winc = g.binc = 0;
    g.depth = no_depth;
    g.movetime = -1;
    g.movestogo = no_depth;
    g.infinite = 0;
    constexpr auto none = std::string_view::npos;
    if (line.find("infinite") != none) g.infinite = 1;
    // Each offset is the keyword's length plus one space, here 5 + 1. The cast keeps the low eight
    // bits, so "depth 260" becomes 4.
    if (const auto k = line.find("depth"); k != none) g.depth = static_cast<U8>(number_after(line, k, 6));
    if (const auto k = line.find("movetime"); k != none)
        g.movetime = number_after(line, k, 9) / milliseconds_per_second;
    if (const auto k = line.find("movestogo"); k != none) g.movestogo = static_cast<U8>(number_after(line, k, 10));
    if (const auto k = line.find("wtime"); k != none) g.wtime = word_after(line, k, 6) / milliseconds_per_second;
    if (const auto k = line.find("btime"); k != none) g.btime = word_after(line, k, 6) / milliseconds_per_second;
    if (const auto k = line.find("winc"); k != none) g.winc = word_after(line, k, 5) / milliseconds_per_second;
    if (const auto k = line.find("binc"); k != none) g.binc = word_after(line, k, 5) / milliseconds_per_second;
    // At least one of the clocks, depth, movetime or infinite must be given; increments or
    // movestogo alone do not make a legal line.
    return !(g.wtime == -1 && g.btime == -1 && g.depth == no_depth && g.movetime == -1 && g.infinite == 0);
}

Search_limits choose_limits(U8 colour_to_move, unsigned moves_played) {
    const Go_params& g = go_params;
    // The order sets the precedence: a depth overrides infinite, which overrides movetime, which
    // overrides the clocks.
    if (g.depth != no_depth) return {g.depth, -1};
    if (g.infinite == 1) return {max_iteration_depth, -1};
    double budget;
    if (g.movetime != -1) {
        budget = g.movetime;
    } else {
        // The count is in half-moves, hence the halving: after 30 of them 60 - 15 = 45 moves are
        // assumed left, and from 80 on the floor of 20 holds.
        const int moves_to_go = std::max(moves_to_go_base - static_cast<int>(moves_played / 2), moves_to_go_floor);
        budget = colour_to_move == white ? g.winc * increment_weight + g.wtime / moves_to_go
                                         : g.binc * increment_weight + g.btime / moves_to_go;
    }
    // With 300 s, a 2 s increment and no moves played, 0.4 + 300 / 60 = 5.4 s becomes 1.8 s. The
    // test keeps the value -1 from being divided into something else.
    if (budget != -1) budget /= budget_divisor;
    return {max_iteration_depth, budget};
}

void go_command(std::string_view line) {
    if (!parse_go(line)) {
        Output_line().text("Vorun: illegal go command. I am terminated.\n").send();
        hash.free_hash();
        end_process(1);
    }
    const Search_limits limits = choose_limits(bitboard.colour_move, zobrist.game_key_count);
    // Age 251 wraps to 1, not 0, so 0 remains the value that uci and ucinewgame set and no search
    // runs under it.
    hash.hash_age = hash.hash_age >= last_age ? 1 : static_cast<U8>(hash.hash_age + 1);
    iterative_deepening(go_params, limits.depth_limit, limits.time_budget);
}

} // namespace vorun
