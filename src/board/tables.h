// Constant square-set tables, built at compile time from their rules, and the piece values.
#pragma once

#include <array>
#include <bit>

#include "board/bitboard.h"

namespace vorun {

namespace table_rules {

// Square s has file s % 8 and rank s / 8, so a1 is bit 0 and h8 is bit 63. The builders move by
// file and rank separately and drop targets that on_board rejects, so no set wraps from the h-file
// to the a-file. The square tables are indexed by origin, and apart from square_bit no entry
// contains its own origin. The static_asserts after the tables stop the build when a changed rule
// breaks a checked total or entry.
constexpr bool on_board(int file, int rank) { return file >= 0 && file < 8 && rank >= 0 && rank < 8; }

// The walk starts one step out and runs to the edge whatever stands in the way. The ray from any
// square on it is therefore its own tail, which lets for_each_free_square cut a ray at a blocker
// with an xor.
constexpr std::array<U64, 64> ray(int df, int dr) {
    std::array<U64, 64> t{};
    for (int s = 0; s < 64; ++s)
        for (int f = s % 8 + df, r = s / 8 + dr; on_board(f, r); f += df, r += dr) t[s] |= U64{1} << (f + 8 * r);
    return t;
}

struct Step { int df, dr; };

template <std::size_t N>
constexpr std::array<U64, 64> leaper(const Step (&steps)[N]) {
    std::array<U64, 64> t{};
    for (int s = 0; s < 64; ++s)
        for (const Step& step : steps) {
            const int f = s % 8 + step.df, r = s / 8 + step.dr;
            // A knight on a1 keeps only the steps {1, 2} and {2, 1}, giving bits 17 and 10.
            if (on_board(f, r)) t[s] |= U64{1} << (f + 8 * r);
        }
    return t;
}

constexpr Step knight_steps[] = {{1, 2}, {2, 1}, {2, -1}, {1, -2}, {-1, -2}, {-2, -1}, {-2, 1}, {-1, 2}};
constexpr Step king_steps[] = {{1, 0}, {1, 1}, {0, 1}, {-1, 1}, {-1, 0}, {-1, -1}, {0, -1}, {1, -1}};

// Pawn tables stop at square 55: no pawn stands on the eighth rank. No white pawn stands on
// the first rank either, so the white table leaves that rank empty.
constexpr std::array<U64, 56> pawn_attacks(int dr, bool first_rank_empty) {
    // With 56 entries, an index from the eighth rank is out of bounds; callers must rule it out.
    std::array<U64, 56> t{};
    for (int s = first_rank_empty ? 8 : 0; s < 56; ++s)
        for (int df : {-1, 1}) {
            const int f = s % 8 + df, r = s / 8 + dr;
            // From square 8 a white pawn loses the step to file -1 and keeps bit 17. For black the
            // test also empties entries 0 to 7, whose target rank is -1.
            if (on_board(f, r)) t[s] |= U64{1} << (f + 8 * r);
        }
    return t;
}

constexpr std::array<U64, 64> single_squares() {
    std::array<U64, 64> t{};
    // U64{1} keeps the shift 64 bits wide; a plain int 1 is too narrow for the upper squares.
    for (int s = 0; s < 64; ++s) t[s] = U64{1} << s;
    return t;
}

constexpr int total_squares(const std::array<U64, 64>& t) {
    int n = 0;
    for (U64 set : t) n += std::popcount(set);
    return n;
}

} // namespace table_rules

inline constexpr std::array<U64, 64> square_bit = table_rules::single_squares();
inline constexpr std::array<U64, 64> ray_north = table_rules::ray(0, 1);
inline constexpr std::array<U64, 64> ray_south = table_rules::ray(0, -1);
inline constexpr std::array<U64, 64> ray_east = table_rules::ray(1, 0);
inline constexpr std::array<U64, 64> ray_west = table_rules::ray(-1, 0);
inline constexpr std::array<U64, 64> ray_north_east = table_rules::ray(1, 1);
inline constexpr std::array<U64, 64> ray_north_west = table_rules::ray(-1, 1);
inline constexpr std::array<U64, 64> ray_south_west = table_rules::ray(-1, -1);
inline constexpr std::array<U64, 64> ray_south_east = table_rules::ray(1, -1);
inline constexpr std::array<U64, 64> knight_attacks = table_rules::leaper(table_rules::knight_steps);
inline constexpr std::array<U64, 64> king_attacks = table_rules::leaper(table_rules::king_steps);
inline constexpr std::array<U64, 56> white_pawn_attacks = table_rules::pawn_attacks(1, true);
inline constexpr std::array<U64, 56> black_pawn_attacks = table_rules::pawn_attacks(-1, false);
inline constexpr std::array<std::int16_t, 7> piece_value = {0, 100, 400, 400, 600, 1200, 0};

constexpr U64 bit(int s) { return U64{1} << s; }

// Known facts about the tables.
static_assert(table_rules::total_squares(knight_attacks) == 336);
static_assert(table_rules::total_squares(king_attacks) == 420);
// On an empty board the four straight rays cover 14 squares from every origin: 64 * 14 = 896.
static_assert(table_rules::total_squares(ray_north) + table_rules::total_squares(ray_south) +
                  table_rules::total_squares(ray_east) + table_rules::total_squares(ray_west) == 896);
static_assert(table_rules::total_squares(ray_north_east) + table_rules::total_squares(ray_north_west) +
                  table_rules::total_squares(ray_south_west) + table_rules::total_squares(ray_south_east) == 560);
static_assert(knight_attacks[a1] == (bit(17) | bit(10)));
static_assert(king_attacks[a1] == (bit(8) | bit(1) | bit(9)));
static_assert(ray_north[h8] == 0 && ray_east[h1] == 0 && ray_north_east[a8] == 0 && ray_south_west[a1] == 0);
static_assert(std::popcount(ray_north_east[a1]) == 7 && ray_west[h8] == 0x7f00000000000000ull);
static_assert(white_pawn_attacks[e1] == 0 && black_pawn_attacks[e1] == 0);
static_assert(white_pawn_attacks[8] == bit(17) && white_pawn_attacks[55] == bit(62));
static_assert(black_pawn_attacks[48] == bit(41));

// Directions towards higher square indices take the nearest blocker with a forward scan.
enum class Scan { forward, reverse };

} // namespace vorun
