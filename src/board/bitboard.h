// The position record: occupancy sets and piece-by-square arrays, side to move, en passant and
// castling state, the key, the material sums, the sums and king squares the evaluation keeps,
// the quiescence search's occupancy backup, and the per-ply undo entries. Setup writes the
// position; complete_record (board/record.h) then counts the material, the kept sums and king
// squares and the key, which make and unmake keep from there on. A field added here must also be
// cleared, copied and compared: the field list in bitboard.cpp stops the build until it is.
#pragma once

#include <cstdint>

namespace vorun {

using U64 = std::uint64_t;
using U32 = std::uint32_t;
using U16 = std::uint16_t;
using U8 = std::uint8_t;

// Does the build hold a U64 in one register? The 64-bit build does, the 32-bit one not; the
// two take different forms where that measured fewer instructions.
constexpr bool wide_registers = sizeof(void*) >= sizeof(U64);

enum Colour : U8 { black = 0, white = 1 };

// Piece type codes.
enum Piece : U8 { no_piece = 0, pawn = 1, knight = 2, bishop = 3, rook = 4, queen = 5, king = 6 };

// Squares used by name in castling and evaluation rules.
enum Square : U8 {
    a1 = 0, b1, c1, d1, e1, f1, g1, h1,
    a8 = 56, b8, c8, d8, e8, f8, g8, h8,
};

constexpr int max_ply = 100;           // per-ply storage holds plies 0..max_ply
constexpr int ply_slots = max_ply + 1;

// What make saves and unmake restores at one ply: the side to move, the en passant and castling
// state, and the sums kept for the evaluation. The record holds the same fields in the same order,
// so that one 16-byte copy saves or restores them all and unmake need not undo them one by one.
// The field order is part of the key update's contract: it reads the entry by position.
struct alignas(16) Undo_state {
    U8 colour_move;
    U8 taking_passage_yes;
    U8 taking_passage_x;
    U8 taking_passage_y;
    U8 castling_Q;
    U8 castling_K;
    U8 castling_q;
    U8 castling_k;
    std::int16_t minor_square_sum;
    U8 white_king_square;
    U8 black_king_square;
    U16 value_white_material;
    U16 value_black_material;
};
static_assert(sizeof(Undo_state) == 16);

struct Bitboard {
    U64 all_piece;                    // all_white_piece | all_black_piece after every complete operation
    U64 all_white_piece;
    U64 all_black_piece;
    U64 white_piece[7];               // by piece type; index 0 stays empty
    U64 black_piece[7];
    U8 white_name_from_coord[64];     // piece type on each square, 0 where no white piece stands
    U8 black_name_from_coord[64];
    // From here to value_black_material: the fields of an undo entry, in its order.
    alignas(16) U8 colour_move;       // 1 white to move, 0 black
    U8 taking_passage_yes;            // 1 when an en passant capture is available this move
    U8 taking_passage_x;              // file of the square the double-stepping pawn passed over
    U8 taking_passage_y;              // its rank: 2 after a white double step, 5 after a black one
    U8 castling_Q;
    U8 castling_K;
    U8 castling_q;
    U8 castling_k;
    // Kept for the evaluation, which would otherwise walk these pieces at every call.
    std::int16_t minor_square_sum;    // knight and bishop square values, white's less black's
    U8 white_king_square;             // square of the lowest white king, no_king where there is none
    U8 black_king_square;
    U16 value_white_material;         // sum of piece values, kept by make and unmake
    U16 value_black_material;
    U64 hash_key;                     // Zobrist key of the position
    U64 save_all_enemy_piece;         // quiescence search's backup of the masked occupancy
    Undo_state undo_state[ply_slots]; // written by make at a ply, read by unmake at the same ply
    alignas(8) U8 files_occupied[8]; // per file, bit r set where rank r holds a piece: all_piece by files
};

// The king square of a side that has no king.
constexpr U8 no_king = 64;

// Every field but the per-ply entries becomes that of an empty board: 0, no_king for the kings.
void clear_bitboard(Bitboard& board);

// Copies every field but the per-ply entries and the quiescence backup: the position, the
// material, the evaluation's sums and king squares (the fields for_each_difference compares).
void copy_bitboard(Bitboard& destination, const Bitboard& source);

extern Bitboard bitboard;

// Colour views of the record, so that colour twins are written once (the colour's own rules
// are in board/colour.h).
template <Colour C> inline U64* pieces_of(Bitboard& b) { return C == white ? b.white_piece : b.black_piece; }
template <Colour C> inline const U64* pieces_of(const Bitboard& b) { return C == white ? b.white_piece : b.black_piece; }
template <Colour C> inline U64& occupancy_of(Bitboard& b) { return C == white ? b.all_white_piece : b.all_black_piece; }
template <Colour C> inline U64 occupancy_of(const Bitboard& b) { return C == white ? b.all_white_piece : b.all_black_piece; }
template <Colour C> inline U8* names_of(Bitboard& b) { return C == white ? b.white_name_from_coord : b.black_name_from_coord; }
template <Colour C> inline const U8* names_of(const Bitboard& b) { return C == white ? b.white_name_from_coord : b.black_name_from_coord; }
template <Colour C> inline U16& material_of(Bitboard& b) { return C == white ? b.value_white_material : b.value_black_material; }
template <Colour C>
inline U16 material_of(const Bitboard& b) {
    return C == white ? b.value_white_material : b.value_black_material;
}
template <Colour C>
inline U8& king_square_of(Bitboard& b) {
    return C == white ? b.white_king_square : b.black_king_square;
}
template <Colour C>
inline U8 king_square_of(const Bitboard& b) {
    return C == white ? b.white_king_square : b.black_king_square;
}

} // namespace vorun
