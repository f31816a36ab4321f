// The evaluation stated term by term from its rules, with no derived tables, caches or
// packing, for the tests to hold the engine's evaluation against.
#pragma once

#include "board/bitboard.h"

namespace vorun_test {

// The positional score of the record, white's view, as evaluate() gives it (material is not part
// of it), from the pieces and the material sums alone.
int plain_evaluation(const vorun::Bitboard& b);

} // namespace vorun_test
