// Shared helpers for the unit tests: set up positions through the engine's own setup.
#pragma once

#include <string>
#include <vector>

namespace vorun_test {

// Draws the keys once per test program (as the first "uci" would) and sets up the FEN
// through the position command, then completes the record as the search driver does.
void set_position(const std::string& fen);

// The same for a whole position line ("position startpos moves e2e4", ...).
void set_position_line(const std::string& line);

// The FENs of a file of tests/data (under VORUN_TEST_DATA), one a line, each cut at a ';' and
// trailing blanks removed; empty when the file is not found.
std::vector<std::string> data_fens(const std::string& file);

// The FENs of tests/data/perft-suite.epd.
std::vector<std::string> suite_fens();

// Text of a move word, e.g. "e7e8" (no promotion letter).
std::string move_text(unsigned move);

} // namespace vorun_test
