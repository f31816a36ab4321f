// Shared helpers for the unit tests: set up positions through the engine's own setup.
#pragma once

#include <string>

namespace vorun_test {

// Draws the keys once per test program (as the first "uci" would) and sets up the FEN
// through the position command; the material sums are recounted as a search would.
void set_position(const std::string& fen);

// The same for a whole position line ("position startpos moves e2e4", ...).
void set_position_line(const std::string& line);

// Text of a move word, e.g. "e7e8" (no promotion letter).
std::string move_text(unsigned move);

} // namespace vorun_test
