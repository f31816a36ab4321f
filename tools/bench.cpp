// Bench: searches fixed positions to a fixed depth through the engine's own command path and
// prints the node signature (the sum of each search's last iteration node figure, which counts
// the nodes of all its iterations) and speed.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <string>
#include <string_view>
#include <unistd.h>
#include <vector>

#include "uci/command_loop.h"

namespace {

// Runs the engine inside this process and reads its replies back from a temporary file. main loads
// the positions, keeps a copy of standard output and replaces standard input; then, for each
// position, it points descriptor 1 at the file, sends the commands, switches back and parses the
// text. The two descriptors below are shared by the switching helpers and the exit handler, so
// both must be set before the first command runs. The bench returns 0 without faults and 1 with
// them; usage and system errors exit with 2.
constexpr int default_depth = 9;
constexpr int max_depth = 50;
constexpr int standard_output = 1;
constexpr int standard_input = 0;

#ifndef VORUN_BENCH_FENS
#define VORUN_BENCH_FENS "tests/data/bench.fens"
#endif

// The engine writes with write(1); while it runs, descriptor 1 points at this file.
int capture_fd = -1;
// Doubles as the switch of the exit handler, which does nothing while this is negative.
int saved_stdout = -1;

// Reports errno, so it must be called straight after the call that failed, before another library
// call can overwrite it.
[[noreturn]] void fail(const char* what) {
    std::fprintf(stderr, "vorun-bench: %s: %s\n", what, std::strerror(errno));
    std::exit(2);
}

void to_capture() {
    std::fflush(stdout); // what the bench printed must reach the terminal, not the capture
    // After dup2, descriptor 1 shares its file offset with capture_fd, so this rewind applies to
    // both. Truncating alone would leave the offset where the last output ended, and the next
    // write would put a gap of zero bytes before the new text.
    if (ftruncate(capture_fd, 0) != 0 || lseek(capture_fd, 0, SEEK_SET) != 0) fail("cannot reset the capture file");
    if (dup2(capture_fd, standard_output) < 0) fail("cannot redirect standard output");
}

void to_terminal() {
    if (dup2(saved_stdout, standard_output) < 0) fail("cannot restore standard output");
}

// Reads with pread at its own offset, so the shared offset at which descriptor 1 writes does not
// move. A read interrupted by a signal is tried again.
std::string captured() {
    std::string text;
    char chunk[1 << 16];
    off_t at = 0;
    for (;;) {
        const ssize_t n = pread(capture_fd, chunk, sizeof chunk, at);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        text.append(chunk, static_cast<std::size_t>(n));
        at += n;
    }
    return text;
}

// A fatal engine message ends the process through exit(): show what it wrote.
void dump_capture_at_exit() {
    if (saved_stdout < 0) return;
    to_terminal();
    const std::string text = captured();
    std::fprintf(stderr, "vorun-bench: the engine ended the process; its last output:\n%s", text.c_str());
}

// Standard input becomes a pipe that never carries data, so the search's polling sees no
// command whatever the bench was started with.
void quiet_input() {
    int ends[2];
    // The write end stays open: were it closed, the read end would report end of file instead of
    // merely having nothing to read.
    if (pipe(ends) != 0 || dup2(ends[0], standard_input) < 0) fail("cannot replace standard input");
}

// Counts the processor time of the whole process, all threads together, so time spent waiting is
// left out.
double processor_seconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

struct Search_figures {
    long long last_figure = 0; // node figure of the last iteration line: the whole search's nodes
    int iterations = 0;
    std::string best_move;
    std::vector<std::string> diagnostics;
};

// Returns 0 when the key is absent. The copy of at most 24 characters supplies the terminating
// zero that strtoll needs and a string_view does not promise. Parsing stops at the first character
// that is no digit, so " nodes " in "info  nps 900 nodes 1234 time 5" gives 1234.
long long number_after(std::string_view line, std::string_view key) {
    const std::size_t at = line.find(key);
    if (at == std::string_view::npos) return 0;
    return std::strtoll(std::string(line.substr(at + key.size(), 24)).c_str(), nullptr, 10);
}

// Each iteration line overwrites the figure before it: lines with 40, 310 and 1200 nodes give
// last_figure 1200 and iterations 3. A last line without a newline is read too.
Search_figures read_search(const std::string& text) {
    Search_figures f;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        const std::string_view line(text.data() + start, end - start);
        // The prefix must match exactly, both spaces included; if no line matches, iterations
        // stays 0 and main counts a fault.
        if (line.starts_with("info  nps ")) {
            f.last_figure = number_after(line, " nodes ");
            ++f.iterations;
        } else if (line.starts_with("bestmove ")) {
            f.best_move = std::string(line.substr(9));
        } else if (line.find("ERROR") != std::string_view::npos) {
            f.diagnostics.emplace_back(line);
        }
        start = end + 1;
    }
    return f;
}

// Trailing spaces and line ends are cut, so files with CR LF endings read the same. Blank lines
// and lines whose first character is # are skipped.
std::vector<std::string> read_fens(const char* path) {
    std::FILE* file = std::fopen(path, "r");
    if (!file) fail(path);
    std::vector<std::string> fens;
    char line[4096];
    while (std::fgets(line, sizeof line, file)) {
        std::string fen(line);
        while (!fen.empty() && (fen.back() == '\n' || fen.back() == '\r' || fen.back() == ' ')) fen.pop_back();
        if (!fen.empty() && fen[0] != '#') fens.push_back(fen);
    }
    std::fclose(file);
    return fens;
}

[[noreturn]] void usage() {
    std::fprintf(stderr, "usage: vorun-bench [DEPTH [FEN_FILE]]\n");
    std::exit(2);
}

} // namespace

int main(int argc, char** argv) {
    if (argc > 3) usage();
    // Text that is not a number becomes 0 here and is refused by the range check.
    const int depth = argc > 1 ? std::atoi(argv[1]) : default_depth;
    if (depth < 1 || depth > max_depth) usage();
    const std::vector<std::string> fens = read_fens(argc > 2 ? argv[2] : VORUN_BENCH_FENS);
    if (fens.empty()) usage();

    std::FILE* capture = std::tmpfile();
    if (!capture) fail("cannot create the capture file");
    capture_fd = fileno(capture);
    // Has to come before the first to_capture, whose dup2 replaces what descriptor 1 refers to.
    saved_stdout = dup(standard_output);
    if (saved_stdout < 0) fail("cannot keep standard output");
    quiet_input();
    std::atexit(dump_capture_at_exit);

    to_capture();
    vorun::run_command("uci");
    to_terminal();

    const std::string go = "go depth " + std::to_string(depth);
    long long signature = 0;
    double seconds = 0;
    int faults = 0;
    for (std::size_t i = 0; i < fens.size(); ++i) {
        const std::string position = "position fen " + fens[i];
        to_capture();
        const double start = processor_seconds();
        vorun::run_command("ucinewgame");
        vorun::run_command(position);
        vorun::run_command(go);
        seconds += processor_seconds() - start;
        to_terminal();

        // The capture is read at once, so this relies on run_command returning only after the
        // search has written its last line.
        const Search_figures f = read_search(captured());
        signature += f.last_figure;
        std::printf("%2zu  nodes %10lld  bestmove %s\n", i + 1, f.last_figure, f.best_move.c_str());
        if (f.iterations == 0) {
            std::printf("    no iteration line for %s\n", fens[i].c_str());
            ++faults;
        }
        for (const std::string& d : f.diagnostics) {
            std::printf("    engine diagnostic: %s\n", d.c_str());
            ++faults;
        }
    }
    // Returning from main runs the exit handler as well; the negative value keeps it from
    // reporting that the engine ended the process.
    saved_stdout = -1;

    std::printf("signature %lld\n", signature);
    std::printf("processor time %.3f s\n", seconds);
    std::printf("nodes per second %.0f\n", seconds > 0 ? static_cast<double>(signature) / seconds : 0.0);
    return faults == 0 ? 0 : 1;
}
