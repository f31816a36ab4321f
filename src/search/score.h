// Score constants shared by the searches; every score is from white's point of view.
#pragma once

namespace vorun {

constexpr int MATE_SCORE = 1000000;
constexpr int INFINITE_SCORE = 9999999;
constexpr int mate_report_threshold = 900000; // beyond this a score is reported as a mate
constexpr int mate_step = 1000;               // a mate one ply later scores this much less

// Score of white (WhiteMated) or black being mated at `ply`.
template <bool WhiteMated>
constexpr int mated_score(int ply) { return WhiteMated ? -MATE_SCORE + mate_step * ply : MATE_SCORE - mate_step * ply; }

} // namespace vorun
