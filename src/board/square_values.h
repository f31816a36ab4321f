// Square tables of the knights and bishops, built from their rules (a1 = index 0), and the sums
// that make and unmake keep in the record for the evaluation: those square values over the
// board, and the occupancy of each file as one byte.
#pragma once

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>

#include "board/bitboard.h"

namespace vorun {

namespace eval_tables {

using Table = std::array<std::int8_t, 64>;
using Wide_table = std::array<std::int16_t, 64>;

constexpr int file_of(int s) { return s % 8; }
constexpr int rank_of(int s) { return s / 8; }

template <typename T>
constexpr T mirror(const T& t) {
    T m{};
    for (int s = 0; s < 64; ++s) m[s] = t[s ^ 56];
    return m;
}

// Rows as printed, rank 8 first; turned into index order.
constexpr Table from_rows(const std::int8_t (&rows)[8][8]) {
    Table t{};
    for (int r = 0; r < 8; ++r)
        for (int f = 0; f < 8; ++f) t[f + 8 * (7 - r)] = rows[r][f];
    return t;
}

constexpr std::int8_t knight_rows[8][8] = {
    {11, 11, 11, 11, 11, 11, 11, 11}, {11, 12, 12, 12, 12, 12, 12, 11}, {11, 12, 13, 13, 13, 13, 12, 11},
    {11, 12, 13, 14, 14, 13, 12, 11}, {0, 11, 12, 13, 13, 12, 11, 0},   {0, 11, 12, 12, 12, 12, 11, 0},
    {0, 11, 11, 11, 11, 11, 11, 0},   {0, 0, 0, 0, 0, 0, 0, 0},
};

constexpr std::int8_t white_bishop_rows[8][8] = {
    {11, 0, 0, 0, 0, 0, 0, 11},      {0, 13, 11, 11, 11, 11, 13, 10}, {0, 11, 12, 12, 12, 12, 11, 10},
    {0, 12, 13, 14, 14, 13, 12, 10}, {0, 12, 13, 14, 14, 13, 12, 0},  {0, 11, 12, 12, 12, 12, 11, 0},
    {0, 13, 11, 11, 11, 11, 13, 0},  {11, 0, 0, 0, 0, 0, 0, 11},
};

// Not the mirror of the white table: the h-file holds 0 from h2 to h7.
constexpr std::int8_t black_bishop_rows[8][8] = {
    {11, 0, 0, 0, 0, 0, 0, 11},     {0, 13, 11, 11, 11, 11, 13, 0}, {0, 11, 12, 12, 12, 12, 11, 0},
    {0, 12, 13, 14, 14, 13, 12, 0}, {0, 12, 13, 14, 14, 13, 12, 0}, {0, 11, 12, 12, 12, 12, 11, 0},
    {0, 13, 11, 11, 11, 11, 13, 0}, {11, 0, 0, 0, 0, 0, 0, 11},
};

inline constexpr Table white_knight_square = from_rows(knight_rows);
inline constexpr Table black_knight_square = mirror(white_knight_square);
inline constexpr Table white_bishop_square = from_rows(white_bishop_rows);
inline constexpr Table black_bishop_square = from_rows(black_bishop_rows);

static_assert(white_knight_square[35] == 14 && white_knight_square[24] == 0 && black_knight_square[0] == 11 &&
              black_knight_square[56] == 0);
static_assert(white_bishop_square[39] == 10 && white_bishop_square[47] == 10 && white_bishop_square[55] == 10 &&
              black_bishop_square[31] == 0 && white_bishop_square[31] == 0 && white_bishop_square[9] == 13);

} // namespace eval_tables

// What a piece on a square adds to the record's minor_square_sum, by [colour][type][square]:
// the knight and bishop tables, black's negated, and 0 for the other types, so that make and
// unmake add and take away without looking at the type.
using Minor_square_table = std::array<std::array<std::array<std::int16_t, 64>, 7>, 2>;
inline constexpr Minor_square_table minor_square_value = [] {
    Minor_square_table t{};
    for (int s = 0; s < 64; ++s) {
        t[white][knight][s] = eval_tables::white_knight_square[s];
        t[white][bishop][s] = eval_tables::white_bishop_square[s];
        t[black][knight][s] = static_cast<std::int16_t>(-eval_tables::black_knight_square[s]);
        t[black][bishop][s] = static_cast<std::int16_t>(-eval_tables::black_bishop_square[s]);
    }
    return t;
}();
static_assert(minor_square_value[white][knight][35] == 14 && minor_square_value[black][bishop][9] == -13 &&
              minor_square_value[white][queen][35] == 0 && minor_square_value[black][pawn][20] == 0);

// The minor_square_sum of the pieces on the board, from scratch.
inline int count_minor_squares(const Bitboard& b) {
    int sum = 0;
    for (int s = 0; s < 64; ++s)
        sum += minor_square_value[white][b.white_name_from_coord[s] % 7][s] +
               minor_square_value[black][b.black_name_from_coord[s] % 7][s];
    return sum;
}

// Each square's bit in files_occupied read as one word: byte f holds file f, bit r rank r.
inline constexpr std::array<U64, 64> square_bit_by_file = [] {
    std::array<U64, 64> t{};
    for (int s = 0; s < 64; ++s) t[s] = U64{1} << (8 * (s % 8) + s / 8);
    return t;
}();
static_assert(square_bit_by_file[0] == 1 && square_bit_by_file[1] == 1u << 8 && square_bit_by_file[8] == 2 &&
              square_bit_by_file[63] == U64{1} << 63);

// Toggles the squares of `by_file` (a set of square_bit_by_file bits) in files_occupied.
inline void toggle_files_occupied(Bitboard& b, U64 by_file) {
    U64 word;
    std::memcpy(&word, b.files_occupied, sizeof word);
    word ^= by_file;
    std::memcpy(b.files_occupied, &word, sizeof word);
}

// The files_occupied of all_piece, from scratch.
inline std::array<U8, 8> count_files_occupied(const Bitboard& b) {
    std::array<U8, 8> files{};
    for (int s = 0; s < 64; ++s)
        if ((b.all_piece >> s) & 1) files[s % 8] = static_cast<U8>(files[s % 8] | 1u << (s / 8));
    return files;
}

// The square of the lowest of the kings, no_king where there is none.
inline U8 count_king_square(U64 kings) { return kings ? static_cast<U8>(std::countr_zero(kings)) : no_king; }

// Sets the sums and king squares make and unmake keep for the evaluation from the pieces on the
// board.
inline void recount_evaluation_sums(Bitboard& b) {
    b.white_king_square = count_king_square(b.white_piece[king]);
    b.black_king_square = count_king_square(b.black_piece[king]);
    b.minor_square_sum = static_cast<std::int16_t>(count_minor_squares(b));
    const std::array<U8, 8> files = count_files_occupied(b);
    std::memcpy(b.files_occupied, files.data(), sizeof b.files_occupied);
}

// Do the kept sums and king squares equal a recount?
inline bool evaluation_sums_agree(const Bitboard& b) {
    return b.white_king_square == count_king_square(b.white_piece[king]) &&
           b.black_king_square == count_king_square(b.black_piece[king]) &&
           b.minor_square_sum == count_minor_squares(b) &&
           std::memcmp(b.files_occupied, count_files_occupied(b).data(), sizeof b.files_occupied) == 0;
}

} // namespace vorun
