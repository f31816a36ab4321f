// Static evaluation: the positional part of the score, white minus black, material excluded.
#pragma once

namespace vorun {

constexpr int endgame_material = 1800; // opponent material at or below this: endgame tables

int evaluate();

} // namespace vorun
