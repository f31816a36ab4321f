// King placement and shelter, pawn placement and structure, rook file reach, minor piece squares.
#include "eval/evaluate.h"

#include <array>
#include <bit>

#include "board/attacks.h"
#include "board/bitboard.h"
#include "eval/eval_tables.h"
#include "movegen/tables.h"

namespace vorun {

namespace {

using namespace eval_tables;

constexpr int castled_rook_penalty = 50;
constexpr int shield_gap = 20;
constexpr int open_file_bonus = 10;
constexpr int doubled_pawn_penalty = 10;

// Bits set in each byte value.
constexpr std::array<U8, 256> byte_bit_count = [] {
    std::array<U8, 256> t{};
    for (unsigned v = 1; v < 256; ++v) t[v] = static_cast<U8>(t[v >> 1] + (v & 1));
    return t;
}();

// Ranks holding pieces of the set on one file, as bit r for rank r: the file's bits, one per
// byte, are gathered into the top byte by a multiplication whose partial products never meet.
// The 32-bit build gathers each 32-bit word's four ranks the same way.
constexpr unsigned word_file_ranks(U32 word, unsigned file) {
    constexpr U32 a_file = 0x01010101u, gather = 0x01020408u;
    return (((word >> file) & a_file) * gather) >> 24;
}
static_assert(word_file_ranks(0x01010101u, 0) == 0xf && word_file_ranks(0x00010001u << 3, 3) == 0x5 &&
              word_file_ranks(0xfefefefeu, 0) == 0 && word_file_ranks(0x80000000u, 7) == 0x8);

inline unsigned file_ranks(U64 set, unsigned file) {
    if constexpr (wide_registers) {
        constexpr U64 a_file = 0x0101010101010101ull, gather = 0x0102040810204080ull;
        return static_cast<unsigned>((((set >> file) & a_file) * gather) >> 56);
    } else {
        constexpr unsigned word_ranks = 4;
        return word_file_ranks(static_cast<U32>(set), file) |
               word_file_ranks(static_cast<U32>(set >> 32), file) << word_ranks;
    }
}

// Ranks a rook on each rank reaches along its file for each file occupancy: up to and
// including the nearest occupied rank each way.
constexpr std::array<std::array<U8, 256>, 8> file_reach = [] {
    std::array<std::array<U8, 256>, 8> t{};
    for (int rank = 0; rank < 8; ++rank)
        for (int occupied = 0; occupied < 256; ++occupied) {
            int reach = 0;
            for (int r = rank + 1; r < 8; ++r) {
                reach |= 1 << r;
                if (occupied & (1 << r)) break;
            }
            for (int r = rank - 1; r >= 0; --r) {
                reach |= 1 << r;
                if (occupied & (1 << r)) break;
            }
            t[rank][occupied] = static_cast<U8>(reach);
        }
    return t;
}();

// Squares of the file a rook on s reaches, up to and including the nearest piece each way,
// less those holding own pieces.
inline int file_reach_count(unsigned s, U64 occupied, U64 own) {
    const unsigned file = s & 7;
    const unsigned reach = file_reach[s >> 3][file_ranks(occupied, file)];
    return byte_bit_count[reach & ~file_ranks(own, file)];
}

// Number of files holding two or more of the pawns. The eight ranks are folded onto one byte
// in halves; a file that meets itself in a fold, or was already doubled, is doubled.
inline int doubled_files(U64 pawns) {
    U32 once = static_cast<U32>(pawns) | static_cast<U32>(pawns >> 32);
    U32 twice = static_cast<U32>(pawns) & static_cast<U32>(pawns >> 32);
    twice |= (twice >> 16) | (once & (once >> 16));
    once |= once >> 16;
    twice |= (twice >> 8) | (once & (once >> 8));
    return byte_bit_count[twice & 0xff];
}

// Open-file, neighbour and passed terms of one pawn, from its own side's view.
template <Colour C>
inline int pawn_file_terms(unsigned s, U64 enemy_pawns) {
    const auto& ahead = C == white ? ray_north : ray_south;
    const auto& passed = C == white ? white_passed_pawn : black_passed_pawn;
    if (ahead[s] & enemy_pawns) return 0;
    const unsigned file = s & 7;
    int score = open_file_bonus;
    int clear_sides = (file == 0 || file == 7) ? 1 : 0;
    if (file < 7 && !(ahead[s + 1] & enemy_pawns)) {
        score += open_file_bonus;
        ++clear_sides;
    }
    if (file > 0 && !(ahead[s - 1] & enemy_pawns)) {
        score += open_file_bonus;
        ++clear_sides;
    }
    if (clear_sides == 2) score += passed[s];
    return score;
}

// King of colour C on k, without the castled-rook term: its endgame table, or its middlegame
// table less a gap for each square of the three before it that holds no own pawn.
template <Colour C>
int king_placement(unsigned k, U64 own_pawns, bool endgame) {
    if (endgame) return C == white ? white_king_end[k] : black_king_end[k];
    constexpr int forward = C == white ? 8 : -8;
    int gaps = 0;
    if (C == white ? k < 56 : k >= 8) {
        const unsigned file = k & 7, ahead = k + forward;
        if (file > 0 && !(own_pawns & square_bit[ahead - 1])) gaps += shield_gap;
        if (!(own_pawns & square_bit[ahead])) gaps += shield_gap;
        if (file < 7 && !(own_pawns & square_bit[ahead + 1])) gaps += shield_gap;
    }
    return (C == white ? white_king_middle[k] : black_king_middle[k]) - gaps;
}

// A middlegame king in front of its own unmoved-side rook.
template <Colour C>
int castled_rook_term(unsigned k, U64 own_rooks) {
    constexpr unsigned home = C == white ? a1 : a8;
    constexpr U64 king_side_rooks = bit(home + 6) | bit(home + 7), queen_side_rooks = bit(home) | bit(home + 1);
    int score = 0;
    if ((k == home + 5 || k == home + 6) && (own_rooks & king_side_rooks)) score -= castled_rook_penalty;
    if ((k == home + 1 || k == home + 2 || k == home + 3) && (own_rooks & queen_side_rooks))
        score -= castled_rook_penalty;
    return score;
}

// Square tables of each side's pawns: the endgame table, or one chosen by the own king's square.
constexpr unsigned no_king = 64;

const Table& white_pawn_table(unsigned k, bool endgame) {
    if (endgame) return white_pawn_end;
    if (k == no_king) k = a1;
    if (k == g1 || k == h1) return white_pawn_king_side;
    if (k == a1 || k == b1 || k == c1) return white_pawn_queen_side;
    return white_pawn_centre;
}

const Table& black_pawn_table(unsigned k, bool endgame) {
    if (endgame) return black_pawn_end;
    if (k == g8 || k == h8) return black_pawn_king_side;
    if (k == a8 || k == b8 || k == c8) return black_pawn_queen_side;
    return black_pawn_centre;
}

// Each side's phase follows the opponent's material: bit 0 white in its endgame, bit 1 black.
constexpr unsigned white_endgame = 1, black_endgame = 2;

// Pawn and king terms but the castled-rook term: all of them depend only on the pawn sets, the
// king squares (no_king when there is none) and the two phases.
int structure_terms(U64 white_pawns, U64 black_pawns, unsigned white_king, unsigned black_king, unsigned phase) {
    const bool white_end = phase & white_endgame, black_end = phase & black_endgame;
    int score = doubled_pawn_penalty * (doubled_files(black_pawns) - doubled_files(white_pawns));
    if (white_king != no_king) score += king_placement<white>(white_king, white_pawns, white_end);
    if (black_king != no_king) score -= king_placement<black>(black_king, black_pawns, black_end);
    const Table& white_pawn_square = white_pawn_table(white_king, white_end);
    for_each_square(white_pawns,
                    [&](unsigned s) { score += white_pawn_square[s] + pawn_file_terms<white>(s, black_pawns); });
    const Table& black_pawn_square = black_pawn_table(black_king, black_end);
    for_each_square(black_pawns,
                    [&](unsigned s) { score -= black_pawn_square[s] + pawn_file_terms<black>(s, white_pawns); });
    return score;
}

// The search meets the same few pawn structures and king squares again and again: each slot
// keeps the last one hashed to it with its terms, matched exactly. The king squares, stored one
// higher so that a slot still zero matches nothing, and the phase share one word.
struct Structure_entry {
    U64 white_pawns;
    U64 black_pawns;
    U32 kings_and_phase;
    int score;
};
constexpr unsigned structure_entry_bits = 10;
Structure_entry structure_entries[1u << structure_entry_bits];

int cached_structure_terms(U64 white_pawns, U64 black_pawns, unsigned white_king, unsigned black_king, unsigned phase) {
    constexpr U32 mix_white = 0x9e3779b1u, mix_black = 0x85ebca77u;
    constexpr unsigned white_king_shift = 10, black_king_shift = 2; // the phase takes bits 0 and 1
    const U32 kings_and_phase = (white_king + 1) << white_king_shift | (black_king + 1) << black_king_shift | phase;
    const U32 w = static_cast<U32>(white_pawns) ^ std::rotl(static_cast<U32>(white_pawns >> 32), 16);
    const U32 d = static_cast<U32>(black_pawns) ^ std::rotl(static_cast<U32>(black_pawns >> 32), 16);
    const U32 h = w * mix_white + d * mix_black + kings_and_phase * mix_white;
    Structure_entry& e = structure_entries[h >> (32 - structure_entry_bits)];
    if (e.white_pawns == white_pawns && e.black_pawns == black_pawns && e.kings_and_phase == kings_and_phase)
        return e.score;
    e = {white_pawns, black_pawns, kings_and_phase,
         structure_terms(white_pawns, black_pawns, white_king, black_king, phase)};
    return e.score;
}

} // namespace

int evaluate() {
    const Bitboard& b = bitboard;
    const U64 white_kings = b.white_piece[king], black_kings = b.black_piece[king];
    const unsigned white_king = white_kings ? bit_scan_forward(white_kings) : no_king;
    const unsigned black_king = black_kings ? bit_scan_forward(black_kings) : no_king;
    const bool white_end = b.value_black_material <= endgame_material;
    const bool black_end = b.value_white_material <= endgame_material;
    int score = cached_structure_terms(b.white_piece[pawn], b.black_piece[pawn], white_king, black_king,
                                       (white_end ? white_endgame : 0) | (black_end ? black_endgame : 0));
    if (!white_end && white_king != no_king) score += castled_rook_term<white>(white_king, b.white_piece[rook]);
    if (!black_end && black_king != no_king) score -= castled_rook_term<black>(black_king, b.black_piece[rook]);

    for_each_square(b.white_piece[rook],
                    [&](unsigned s) { score += file_reach_count(s, b.all_piece, b.all_white_piece); });
    for_each_square(b.white_piece[bishop], [&](unsigned s) { score += white_bishop_square[s]; });
    for_each_square(b.white_piece[knight], [&](unsigned s) { score += white_knight_square[s]; });
    for_each_square(b.black_piece[rook],
                    [&](unsigned s) { score -= file_reach_count(s, b.all_piece, b.all_black_piece); });
    for_each_square(b.black_piece[bishop], [&](unsigned s) { score -= black_bishop_square[s]; });
    for_each_square(b.black_piece[knight], [&](unsigned s) { score -= black_knight_square[s]; });
    return score;
}

} // namespace vorun
