// Position set-up helpers shared by the unit tests.
#include "support/fixtures.h"

#include <cstdlib>
#include <fstream>

#include "board/bitboard.h"
#include "board/move.h"
#include "board/square_values.h"
#include "board/tables.h"
#include "board/zobrist.h"
#include "uci/position.h"

namespace vorun_test {

namespace {

// Sets up positions through the engine's own position command, and supplies move texts and suite
// FENs to the tests. The keys are drawn on the first set-up only, so hash keys of positions set up
// later in the same program stay comparable. Each set-up then clears the global bitboard, runs the
// line, and rebuilds the material and evaluation sums from the resulting pieces.
void ensure_keys() {
    static bool drawn = false;
    if (!drawn) {
        vorun::init_keys();
        drawn = true;
    }
}

// Adds the piece value once per set bit; s &= s - 1 clears the lowest one, so binary 1010 takes
// two rounds.
vorun::U16 recount(const vorun::U64* pieces) {
    int sum = 0;
    for (int t = vorun::pawn; t <= vorun::queen; ++t)
        for (vorun::U64 s = pieces[t]; s; s &= s - 1) sum += vorun::piece_value[t];
    return static_cast<vorun::U16>(sum);
}

} // namespace

void set_position_line(const std::string& line) {
    ensure_keys();
    vorun::clear_bitboard(vorun::bitboard);
    vorun::position_command(line);
    vorun::bitboard.value_white_material = recount(vorun::bitboard.white_piece);
    vorun::bitboard.value_black_material = recount(vorun::bitboard.black_piece);
    vorun::recount_evaluation_sums(vorun::bitboard);
}

void set_position(const std::string& fen) { set_position_line("position fen " + fen); }

std::string move_text(unsigned move) {
    std::string s;
    s += static_cast<char>('a' + vorun::from(move) % 8);
    s += static_cast<char>('1' + vorun::from(move) / 8);
    s += static_cast<char>('a' + vorun::to(move) % 8);
    s += static_cast<char>('1' + vorun::to(move) / 8);
    return s;
}

std::vector<std::string> suite_fens() {
    std::vector<std::string> fens;
    const char* data = std::getenv("VORUN_TEST_DATA");
    std::ifstream in(std::string(data ? data : "tests/data") + "/perft-suite.epd");
    for (std::string line; std::getline(in, line);)
        if (const std::size_t end = line.find(';'); end != std::string::npos) {
            // The FEN is the text before the first semicolon; a line without one is skipped.
            std::string fen = line.substr(0, end);
            while (!fen.empty() && fen.back() == ' ') fen.pop_back();
            fens.push_back(fen);
        }
    return fens;
}

} // namespace vorun_test
