// Position set-up helpers shared by the unit tests.
#include "support/fixtures.h"

#include <cstdlib>
#include <fstream>

#include "board/bitboard.h"
#include "board/move.h"
#include "board/record.h"
#include "board/zobrist.h"
#include "uci/position.h"

namespace vorun_test {

namespace {

// Sets up the engine's global board through its own position command, and turns move words and
// test data files into strings. Both setup calls end in set_position_line, which draws the hash
// keys on first use, before the command runs.
void ensure_keys() {
    static bool drawn = false;
    if (!drawn) {
        vorun::init_keys();
        drawn = true;
    }
}

} // namespace

void set_position_line(const std::string& line) {
    ensure_keys();
    vorun::clear_bitboard(vorun::bitboard);
    vorun::position_command(line);
    vorun::complete_record(vorun::bitboard);
}

void set_position(const std::string& fen) { set_position_line("position fen " + fen); }

std::string move_text(unsigned move) {
    std::string s;
    // Squares count from a1 = 0 along each rank, so 12 gives file 4 and rank 1, "e2".
    s += static_cast<char>('a' + vorun::from(move) % 8);
    s += static_cast<char>('1' + vorun::from(move) / 8);
    s += static_cast<char>('a' + vorun::to(move) % 8);
    s += static_cast<char>('1' + vorun::to(move) / 8);
    return s;
}

std::vector<std::string> data_fens(const std::string& file) {
    std::vector<std::string> fens;
    const char* data = std::getenv("VORUN_TEST_DATA");
    std::ifstream in(std::string(data ? data : "tests/data") + "/" + file);
    for (std::string line; std::getline(in, line);) {
        // Without a ';', find returns npos and substr keeps the whole line.
        std::string fen = line.substr(0, line.find(';'));
        while (!fen.empty() && (fen.back() == ' ' || fen.back() == '\r')) fen.pop_back();
        // Blank lines and lines starting with ';' add no entry.
        if (!fen.empty()) fens.push_back(fen);
    }
    return fens;
}

std::vector<std::string> suite_fens() { return data_fens("perft-suite.epd"); }

} // namespace vorun_test
