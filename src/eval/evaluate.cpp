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

// Squares of the file reached from s, up to and including the nearest piece each way, less
// those holding own pieces: counted from rank distances, as only the two blockers can be own.
inline int file_reach_count(unsigned s, U64 occupied, U64 own) {
    constexpr int top_rank = 7;
    const int rank = static_cast<int>(s >> 3);
    int count = top_rank - rank;
    if (const U64 up = ray_north[s] & occupied) {
        const unsigned n = bit_scan_forward(up);
        count = static_cast<int>(n >> 3) - rank - ((own & square_bit[n]) != 0);
    }
    int below = rank;
    if (const U64 down = ray_south[s] & occupied) {
        const unsigned d = bit_scan_reverse(down);
        below = rank - static_cast<int>(d >> 3) - ((own & square_bit[d]) != 0);
    }
    return count + below;
}

// Bits set in each byte value.
constexpr std::array<U8, 256> byte_bit_count = [] {
    std::array<U8, 256> t{};
    for (unsigned v = 1; v < 256; ++v) t[v] = static_cast<U8>(t[v >> 1] + (v & 1));
    return t;
}();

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

int white_king_term(const Bitboard& b) {
    const U64 kings = b.white_piece[king];
    if (!kings) return 0;
    const unsigned k = bit_scan_forward(kings);
    if (b.value_black_material <= endgame_material) return white_king_end[k];
    int score = 0;
    const U64 rooks = b.white_piece[rook];
    if ((rooks & (bit(g1) | bit(h1))) && (k == f1 || k == g1)) score -= castled_rook_penalty;
    if ((rooks & (bit(a1) | bit(b1))) && (k == b1 || k == c1 || k == d1)) score -= castled_rook_penalty;
    int gaps = 0;
    const unsigned file = k & 7;
    if (k < 56) {
        const U8* names = b.white_name_from_coord;
        if (file > 0 && names[k + 7] != pawn) gaps += shield_gap;
        if (names[k + 8] != pawn) gaps += shield_gap;
        if (file < 7 && names[k + 9] != pawn) gaps += shield_gap;
    }
    return score + white_king_middle[k] - gaps;
}

int black_king_term(const Bitboard& b) {
    const U64 kings = b.black_piece[king];
    if (!kings) return 0;
    const unsigned k = bit_scan_forward(kings);
    if (b.value_white_material <= endgame_material) return black_king_end[k];
    int score = 0;
    const U64 rooks = b.black_piece[rook];
    if ((rooks & (bit(g8) | bit(h8))) && (k == f8 || k == g8)) score -= castled_rook_penalty;
    if ((rooks & (bit(a8) | bit(b8))) && (k == b8 || k == c8 || k == d8)) score -= castled_rook_penalty;
    int gaps = 0;
    const unsigned file = k & 7;
    if (k >= 8) {
        const U8* names = b.black_name_from_coord;
        if (file < 7 && names[k - 7] != pawn) gaps += shield_gap;
        if (names[k - 8] != pawn) gaps += shield_gap;
        if (file > 0 && names[k - 9] != pawn) gaps += shield_gap;
    }
    return score + black_king_middle[k] - gaps;
}

// Square tables of each side's pawns: the endgame table, or one chosen by the own king's square.
enum Pawn_table : U8 { pawn_end, pawn_king_side, pawn_queen_side, pawn_centre };
constexpr const Table* white_pawn_tables[] = {&white_pawn_end, &white_pawn_king_side, &white_pawn_queen_side,
                                              &white_pawn_centre};
constexpr const Table* black_pawn_tables[] = {&black_pawn_end, &black_pawn_king_side, &black_pawn_queen_side,
                                              &black_pawn_centre};

Pawn_table white_pawn_table(const Bitboard& b) {
    if (b.value_black_material <= endgame_material) return pawn_end;
    const U64 kings = b.white_piece[king];
    const unsigned k = kings ? bit_scan_forward(kings) : static_cast<unsigned>(a1);
    if (k == g1 || k == h1) return pawn_king_side;
    if (k == a1 || k == b1 || k == c1) return pawn_queen_side;
    return pawn_centre;
}

Pawn_table black_pawn_table(const Bitboard& b) {
    if (b.value_white_material <= endgame_material) return pawn_end;
    const U64 kings = b.black_piece[king];
    if (!kings) return pawn_centre;
    const unsigned k = bit_scan_forward(kings);
    if (k == g8 || k == h8) return pawn_king_side;
    if (k == a8 || k == b8 || k == c8) return pawn_queen_side;
    return pawn_centre;
}

int pawn_terms(U64 white_pawns, U64 black_pawns, Pawn_table white_table, Pawn_table black_table) {
    int score = doubled_pawn_penalty * (doubled_files(black_pawns) - doubled_files(white_pawns));
    const Table& white_pawn_square = *white_pawn_tables[white_table];
    for_each_square(white_pawns,
                    [&](unsigned s) { score += white_pawn_square[s] + pawn_file_terms<white>(s, black_pawns); });
    const Table& black_pawn_square = *black_pawn_tables[black_table];
    for_each_square(black_pawns,
                    [&](unsigned s) { score -= black_pawn_square[s] + pawn_file_terms<black>(s, white_pawns); });
    return score;
}

// The pawn terms depend only on the two pawn sets and each side's square table, and the search
// meets the same few structures again and again: each slot keeps the last structure hashed to
// it with its terms, matched exactly. A slot still zero stands for no pawns, whose terms are 0
// whatever the tables.
struct Pawn_entry {
    U64 white_pawns;
    U64 black_pawns;
    Pawn_table white_table;
    Pawn_table black_table;
    int score;
};
constexpr unsigned pawn_entry_bits = 10;
Pawn_entry pawn_entries[1u << pawn_entry_bits];

inline Pawn_entry& pawn_entry(U64 white_pawns, U64 black_pawns, unsigned tables) {
    constexpr U32 mix_white = 0x9e3779b1u, mix_black = 0x85ebca77u;
    const U32 w = static_cast<U32>(white_pawns) ^ std::rotl(static_cast<U32>(white_pawns >> 32), 16);
    const U32 d = static_cast<U32>(black_pawns) ^ std::rotl(static_cast<U32>(black_pawns >> 32), 16);
    const U32 h = w * mix_white + d * mix_black + tables * mix_white;
    return pawn_entries[h >> (32 - pawn_entry_bits)];
}

int cached_pawn_terms(const Bitboard& b) {
    const U64 white_pawns = b.white_piece[pawn], black_pawns = b.black_piece[pawn];
    const Pawn_table white_table = white_pawn_table(b), black_table = black_pawn_table(b);
    Pawn_entry& e = pawn_entry(white_pawns, black_pawns, white_table * 4u + black_table);
    if (e.white_pawns == white_pawns && e.black_pawns == black_pawns && e.white_table == white_table &&
        e.black_table == black_table)
        return e.score;
    e = {white_pawns, black_pawns, white_table, black_table,
         pawn_terms(white_pawns, black_pawns, white_table, black_table)};
    return e.score;
}

} // namespace

int evaluate() {
    const Bitboard& b = bitboard;
    int score = white_king_term(b) - black_king_term(b);

    score += cached_pawn_terms(b);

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
