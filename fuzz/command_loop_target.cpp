// libFuzzer target: the bytes of one input are the engine's standard input, read by the real
// command loop. Every process exit comes back here through the exit hook, so one fuzz process
// runs many engine lifetimes, each begun from the state of a freshly started engine.
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string_view>
#include <unistd.h>
#include <vector>

#include "board/bitboard.h"
#include "board/zobrist.h"
#include "eval/evaluate.h"
#include "harness.h"
#include "hash/hash.h"
#include "search/iterative_deepening.h"
#include "search/ordering.h"
#include "search/pv.h"
#include "search/report.h"
#include "search/search_state.h"
#include "uci/command_loop.h"
#include "uci/go.h"
#include "uci/number.h"

namespace {

// The first searches of an input go no deeper than the full cap, later ones no deeper than the
// late cap, and tables are no larger than the megabyte cap: beyond these an input costs more
// time than it finds faults.
constexpr int searches_at_full_depth = 4;
constexpr vorun::U8 full_depth_cap = 3;
constexpr vorun::U8 late_depth_cap = 1;
constexpr vorun::U16 hash_megabytes_cap = 4;
// Some positions (a dozen pawns about to promote, rows of queens or rooks facing each other)
// make the capture search of even a one-ply search run for minutes; an input ends once its
// searches have evaluated this many positions, far more than searches under the depth caps
// need anywhere else.
constexpr long evaluation_budget = 500000;

int searches_in_input = 0;
long evaluations_in_input = 0;

// Thrown by the exit hook and caught at the top of the run: unwinding keeps every destructor
// on the way, which a longjmp would skip.
struct Engine_exit {
    int status;
};

// Thrown when an input has spent its evaluation budget, unwound like an exit.
struct Budget_spent {};

// Files the engine opened and has not closed: a real exit would close them.
std::vector<std::FILE*> open_streams;
std::vector<int> open_descriptors;

bool starts_with(std::string_view line, std::string_view word) { return line.substr(0, word.size()) == word; }

void replace_line(char* line, const char* format, unsigned value) {
    std::snprintf(line, vorun::line_buffer_size, format, value);
}

// A go line the engine accepts becomes a depth search no deeper than the cap; a line it
// refuses is left alone, so the engine refuses it as it would.
void shape_go(char* line) {
    using namespace vorun;
    const Go_params before = go_params;
    const bool usable = parse_go(line);
    const Search_limits limits = choose_limits(bitboard.colour_move, zobrist.game_key_count);
    go_params = before;
    if (!usable) return;
    const U8 cap = searches_in_input++ < searches_at_full_depth ? full_depth_cap : late_depth_cap;
    if (limits.time_budget == -1 && limits.depth_limit <= cap) return;
    replace_line(line, "go depth %u", limits.depth_limit < cap ? limits.depth_limit : cap);
}

// A Hash value above the cap becomes the cap; 0 (no change) and small sizes stay as they are.
void shape_setoption(char* line) {
    using namespace vorun;
    const std::string_view text = line;
    const std::size_t at = text.find("Hash value");
    if (at == std::string_view::npos) return;
    const U16 megabytes = static_cast<U16>(decimal_value(text_from(text, at + 11)));
    if (megabytes > hash_megabytes_cap) replace_line(line, "setoption name Hash value %u", hash_megabytes_cap);
}

// Everything a search, a position or a table leaves behind goes back to its value at start-up.
void fresh_engine() {
    using namespace vorun;
    hash = Hash{};
    bitboard = Bitboard{};
    zobrist = Zobrist{};
    search_state = Search_state{};
    go_params = Go_params{};
    root_best = Root_best{};
    root_list = Move_list{};
    pv_store = PV_store{};
    std::memset(killer, 0, sizeof killer);
    last_info_score = 0;
    last_info_depth = 0;
    clock_start = clock_now = 0;
    std::srand(1); // the generator's sequence as a new process begins it
    searches_in_input = 0;
    evaluations_in_input = 0;
}

} // namespace

namespace vorun::fuzz {

void shape_line(char* line) {
    if (starts_with(line, "go")) shape_go(line);
    else if (starts_with(line, "setoption")) shape_setoption(line);
}

} // namespace vorun::fuzz

[[noreturn]] void vorun_exit_hook(int status) { throw Engine_exit{status}; }

// The engine's objects call these in place of fopen, fclose, open, close and evaluate (their
// symbols are renamed in the build): files left open by an exit from inside a search are
// closed as the process exit would close them, and evaluations are counted against the budget.
extern "C" std::FILE* vorun_fuzz_fopen(const char* name, const char* mode) {
    std::FILE* stream = std::fopen(name, mode);
    if (stream != nullptr) open_streams.push_back(stream);
    return stream;
}

extern "C" int vorun_fuzz_fclose(std::FILE* stream) {
    std::erase(open_streams, stream);
    return std::fclose(stream);
}

extern "C" int vorun_fuzz_open(const char* name, int flags, ...) {
    va_list rest;
    va_start(rest, flags);
    const mode_t mode = static_cast<mode_t>(va_arg(rest, unsigned));
    va_end(rest);
    const int descriptor = open(name, flags, mode);
    if (descriptor >= 0) open_descriptors.push_back(descriptor);
    return descriptor;
}

extern "C" int vorun_fuzz_close(int descriptor) {
    std::erase(open_descriptors, descriptor);
    return close(descriptor);
}

extern "C" int vorun_fuzz_evaluate() {
    if (++evaluations_in_input > evaluation_budget) throw Budget_spent{};
    return vorun::evaluate();
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // The engine's replies go nowhere; libFuzzer reports on standard error.
    const int null_device = open("/dev/null", O_WRONLY);
    if (null_device < 0 || dup2(null_device, 1) < 0) std::abort();
    close(null_device);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fresh_engine();
    vorun::fuzz::set_input(data, size);
    try {
        vorun::command_loop();
    } catch (const Engine_exit&) {
    } catch (const Budget_spent&) {
    }
    for (std::FILE* stream : open_streams) std::fclose(stream);
    open_streams.clear();
    for (int descriptor : open_descriptors) close(descriptor);
    open_descriptors.clear();
    vorun::hash.free_hash(); // released as the process end would, so no input leaves memory behind
    return 0;
}
