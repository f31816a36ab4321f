// Field-by-field comparison of a saved position record with the live one.
#pragma once

#include "board/bitboard.h"

namespace vorun {

// Writes one line for every field of `saved` that differs from `live`.
void Test_Bitboard(const Bitboard& saved, const Bitboard& live);

} // namespace vorun
