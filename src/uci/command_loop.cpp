// Command dispatch by the leading characters of the line, in a fixed order: ucinewgame must
// be tried before uci, which would otherwise catch it.
#include "uci/command_loop.h"

#include <cstdio>

#include "board/bitboard.h"
#include "board/zobrist.h"
#include "hash/hash.h"
#include "io/input.h"
#include "io/output.h"
#include "io/process.h"
#include "uci/go.h"
#include "uci/number.h"
#include "uci/position.h"

namespace vorun {

namespace {

// Reads commands line by line and runs each to completion before the next is read, matching on the
// leading characters only. The uci, ucinewgame and setoption branches prepare the hash table,
// position refills the global board, and go searches from it, so the order in which the host sends
// them matters.
bool starts_with(std::string_view line, std::string_view word) { return line.substr(0, word.size()) == word; }

// Megabytes named after "Hash value", low 16 bits; 0 means no change.
U16 hash_value(std::string_view line) {
    const std::size_t at = line.find("Hash value");
    if (at == std::string_view::npos) return 0;
    // The offset 11 is the ten characters of "Hash value" plus one separator. The cast wraps:
    // 65600 becomes 64, and 65536 becomes 0, which leaves the table as it is.
    return static_cast<U16>(decimal_value(text_from(line, at + 11)));
}

void uci_command() {
    Output_line()
        .text("id name Vorun_x1_0_Beta\n")
        .text("id author Velmor\n")
        .text("option name Hash type spin default 1 min 1 max 1024\n")
        .send();
    // Keys and table are set up before uciok goes out, so the host sees the reply only once they
    // are ready.
    init_keys();
    hash.init_hash();
    hash.clear_hash();
    hash.hash_age = 0;
    Output_line().text("uciok \n").send();
}

} // namespace

void run_command(std::string_view line) {
    if (starts_with(line, "ucinewgame")) {
        hash.hash_age = 0;
        hash.clear_hash();
    } else if (starts_with(line, "uci")) {
        uci_command();
    } else if (starts_with(line, "setoption")) {
        if (const U16 megabytes = hash_value(line); megabytes != 0) {
            hash.resize_hash(megabytes);
            hash.clear_hash();
        }
    } else if (starts_with(line, "isready")) {
        Output_line().text("readyok \n\n").send();
    } else if (starts_with(line, "position")) {
        clear_bitboard(bitboard);
        position_command(line);
    } else if (starts_with(line, "go")) {
        go_command(line);
    } else if (starts_with(line, "quit")) {
        hash.free_hash();
        end_process(1);
    } else {
        Output_line().text("WARNING ! Unknown command\n").send();
    }
}

int command_loop() {
    // Buffering has to be switched off before the first read or write on either stream.
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    std::setvbuf(stdin, nullptr, _IONBF, 0);
    // The view given to run_command points into this buffer and is valid only until the next
    // read_line.
    static char line[line_buffer_size];
    while (read_line(line)) run_command(line);
    return 0;
}

} // namespace vorun
