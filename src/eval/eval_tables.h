// Square tables of the king and pawn terms, built from their rules; a1 = index 0.
#pragma once

#include <array>
#include <cstdint>

#include "board/colour.h"
#include "board/square_values.h"

namespace vorun::eval_tables {

// Builds the king and pawn square tables at compile time from short rules over file and rank. The
// rules are written from white's side, and black's tables come from mirror, except the endgame
// king table, which is the same from both sides. That table holds the distance to the nearest
// edge, from 0 on the rim to 3 on the four centre squares. The static_asserts at the end stop the
// build when a rule change moves one of the checked squares.
constexpr Table king_end() {
    Table t{};
    for (int s = 0; s < 64; ++s) {
        const int f = file_of(s), r = rank_of(s);
        int d = f;
        if (7 - f < d) d = 7 - f;
        if (r < d) d = r;
        if (7 - r < d) d = 7 - r;
        t[s] = static_cast<std::int8_t>(d);
    }
    return t;
}

constexpr Table white_king_middle_rule() {
    Table t{};
    for (int s = 0; s < 64; ++s) {
        const int f = file_of(s), r = rank_of(s);
        // The centre here is files d to f, so f1 scores 0 like e1, while c1 and g1 score 30.
        const bool centre_file = f >= 3 && f <= 5;
        if (r == 0) t[s] = centre_file ? 0 : 30;
        else if (r == 1) t[s] = centre_file ? -10 : -15;
        else t[s] = -20;
    }
    return t;
}

// Pawn table entries must stay 0 or more: evaluate.cpp packs four tables into 16-bit lanes, and
// its static_assert rejects negative values.
constexpr Table white_pawn_end_rule() {
    constexpr std::int8_t by_rank[8] = {0, 0, 10, 15, 20, 25, 50, 0};
    Table t{};
    for (int s = 0; s < 64; ++s) t[s] = by_rank[rank_of(s)];
    return t;
}

// Pawn tables chosen by the king's wing: files a-c, d-e and f-h get their own ramps on ranks 3-7.
constexpr Table white_pawn_wing_rule(Wing wing) {
    Table t{};
    for (int s = 0; s < 64; ++s) {
        const int f = file_of(s), r = rank_of(s);
        if (r < 2 || r > 6) continue;
        const int step = r - 2; // 0 on rank 3 .. 4 on rank 7
        // The ramp goes to the wing away from the king, and pawns on the king's own wing keep 0.
        // With a queen-side king, h3 gets 1 + 0 = 1, a3 gets 0, and d7 gets 15 + 4 = 19.
        const bool far_wing = wing == Wing::queen_side ? f >= 5 : f <= 2;
        if (f == 3 || f == 4) t[s] = static_cast<std::int8_t>(15 + step);
        else if (far_wing) t[s] = static_cast<std::int8_t>(1 + step);
    }
    return t;
}

constexpr Table white_pawn_centre_rule() {
    Table t{};
    // These equal the wing rule's d and e file values on ranks 3 and 4; all other squares stay 0.
    t[19] = t[20] = 15; // d3, e3
    t[27] = t[28] = 16; // d4, e4
    return t;
}

constexpr Wide_table white_passed_pawn_rule() {
    // Added on top of the file terms in pawn_file_terms: a passed pawn on a5 takes 40 from here
    // and 20 from its open files.
    constexpr std::int16_t by_rank[8] = {0, 0, 20, 30, 40, 50, 100, 0};
    Wide_table t{};
    for (int s = 0; s < 64; ++s) t[s] = by_rank[rank_of(s)];
    return t;
}

inline constexpr Table white_king_end = king_end();
// Distance to the edge does not change when the ranks are flipped, so no mirror is needed.
inline constexpr Table black_king_end = king_end();
inline constexpr Table white_king_middle = white_king_middle_rule();
// Mirroring flips the ranks and keeps the files: g1's 30 lands on g8, index 62.
inline constexpr Table black_king_middle = mirror(white_king_middle);
inline constexpr Table white_pawn_end = white_pawn_end_rule();
inline constexpr Table black_pawn_end = mirror(white_pawn_end);
inline constexpr Table white_pawn_queen_side = white_pawn_wing_rule(Wing::queen_side);
inline constexpr Table white_pawn_king_side = white_pawn_wing_rule(Wing::king_side);
inline constexpr Table white_pawn_centre = white_pawn_centre_rule();
inline constexpr Table black_pawn_queen_side = mirror(white_pawn_queen_side);
inline constexpr Table black_pawn_king_side = mirror(white_pawn_king_side);
inline constexpr Table black_pawn_centre = mirror(white_pawn_centre);
inline constexpr Wide_table white_passed_pawn = white_passed_pawn_rule();
inline constexpr Wide_table black_passed_pawn = mirror(white_passed_pawn);

// Spot values from the rules.
static_assert(white_king_end[27] == 3 && white_king_end[0] == 0 && white_king_end[9] == 1);
static_assert(white_king_middle[6] == 30 && white_king_middle[4] == 0 && white_king_middle[12] == -10 &&
              white_king_middle[8] == -15 && white_king_middle[63] == -20);
static_assert(black_king_middle[62] == 30 && black_king_middle[52] == -10);
static_assert(white_pawn_end[48] == 50 && black_pawn_end[8] == 50 && black_pawn_end[40] == 10);
static_assert(white_pawn_queen_side[51] == 19 && white_pawn_queen_side[23] == 1 && white_pawn_queen_side[16] == 0);
static_assert(white_pawn_king_side[16] == 1 && white_pawn_king_side[55] == 0 && white_pawn_king_side[36] == 17);
static_assert(black_pawn_centre[43] == 15 && black_pawn_centre[36] == 16);
static_assert(white_passed_pawn[32] == 40 && black_passed_pawn[8] == 100);

} // namespace vorun::eval_tables
