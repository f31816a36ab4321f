// Each term is written as its rule, for one side at a time, from that side's view; white's
// terms count for it and black's against it. Only the rules' own data is shared with the engine:
// the square tables (eval_tables.h and the knight and bishop tables it includes) and
// endgame_material.
#include "eval/plain_evaluation.h"

#include "eval/eval_tables.h"
#include "eval/evaluate.h"

namespace vorun_test {

using namespace vorun;
using namespace vorun::eval_tables;

namespace {

bool has(U64 set, int file, int rank) {
    return file >= 0 && file < 8 && rank >= 0 && rank < 8 && ((set >> (8 * rank + file)) & 1);
}

int pawn_count(U64 set) {
    int n = 0;
    for (; set; set &= set - 1) ++n;
    return n;
}

struct Side_view {
    bool white;
    const U64* own;
    const U64* enemy;
    const U8* own_names;
    int king;     // the lowest own king's square, -1 where there is none
    bool endgame; // the opponent's material is at or below endgame_material
    int forward;  // rank step towards the enemy's side

    int home_rank() const { return white ? 0 : 7; }
    int last_rank() const { return white ? 7 : 0; }
    // Is there an enemy pawn on the file, further ahead than the rank?
    bool enemy_pawn_ahead(int file, int rank) const {
        for (int r = rank + forward; r >= 0 && r < 8; r += forward)
            if (has(enemy[pawn], file, r)) return true;
        return false;
    }
};

int lowest_square(U64 set) {
    for (int s = 0; s < 64; ++s)
        if ((set >> s) & 1) return s;
    return -1;
}

// The square table of each pawn: in the endgame the endgame table; in the middlegame the one of
// the own king's wing: kings on g1 or h1 (g8, h8) the king-side table, on a1, b1 or c1 (a8, b8,
// c8) the queen-side table, elsewhere the centre table. A white side with no king counts as
// with its king on a1, a black one as with its king in the centre.
int pawn_squares(const Side_view& v, int s) {
    if (v.endgame) return v.white ? white_pawn_end[s] : black_pawn_end[s];
    const int k = v.king < 0 ? (v.white ? a1 : -1) : v.king;
    const int home = v.white ? 0 : 56;
    if (k == home + 6 || k == home + 7) return v.white ? white_pawn_king_side[s] : black_pawn_king_side[s];
    if (k == home || k == home + 1 || k == home + 2)
        return v.white ? white_pawn_queen_side[s] : black_pawn_queen_side[s];
    return v.white ? white_pawn_centre[s] : black_pawn_centre[s];
}

// A pawn with no enemy pawn ahead on its file: 10, and 10 for each neighbouring file with no
// enemy pawn ahead of it; with both neighbours so (a board edge counts as one), it is passed.
int pawn_file_terms(const Side_view& v, int s) {
    const int file = s % 8, rank = s / 8;
    if (v.enemy_pawn_ahead(file, rank)) return 0;
    int score = 10, clear_sides = 0;
    for (int side : {file - 1, file + 1}) {
        if (side < 0 || side > 7) {
            ++clear_sides;
        } else if (!v.enemy_pawn_ahead(side, rank)) {
            score += 10;
            ++clear_sides;
        }
    }
    if (clear_sides == 2) score += v.white ? white_passed_pawn[s] : black_passed_pawn[s];
    return score;
}

// 10 off for each file holding two or more own pawns.
int doubled_pawns(const Side_view& v) {
    int files = 0;
    for (int f = 0; f < 8; ++f) files += pawn_count(v.own[pawn] & (0x0101010101010101ull << f)) >= 2;
    return -10 * files;
}

// The king: its endgame table in the endgame; in the middlegame its middlegame table less 20
// for each square of its shield (the squares ahead of it on its own and the neighbouring files)
// that holds no own pawn; a king on its last rank has no shield.
int king_placement(const Side_view& v) {
    if (v.king < 0) return 0;
    const int k = v.king;
    if (v.endgame) return v.white ? white_king_end[k] : black_king_end[k];
    int score = v.white ? white_king_middle[k] : black_king_middle[k];
    const int file = k % 8, rank = k / 8;
    if (rank == v.last_rank()) return score;
    for (int f = file - 1; f <= file + 1; ++f)
        if (f >= 0 && f < 8 && !has(v.own[pawn], f, rank + v.forward)) score -= 20;
    return score;
}

// In the middlegame, 50 off for a king that stands in front of its unmoved rook: on f1 or g1
// with an own rook on g1 or h1, on b1, c1 or d1 with an own rook on a1 or b1 (rank 8 for black).
int castled_rook(const Side_view& v) {
    if (v.endgame || v.king < 0 || v.king / 8 != v.home_rank()) return 0;
    const int file = v.king % 8, rank = v.home_rank();
    const U64 rooks = v.own[rook];
    if ((file == 5 || file == 6) && (has(rooks, 6, rank) || has(rooks, 7, rank))) return -50;
    if (file >= 1 && file <= 3 && (has(rooks, 0, rank) || has(rooks, 1, rank))) return -50;
    return 0;
}

// Each rook: the squares it reaches along its file each way, up to and including the first
// occupied one, less that one when it holds an own piece.
int rook_reach(const Side_view& v, const Bitboard& b) {
    int score = 0;
    for (int s = 0; s < 64; ++s) {
        if (!((v.own[rook] >> s) & 1)) continue;
        for (int step : {8, -8})
            for (int t = s + step; t >= 0 && t < 64; t += step) {
                ++score;
                if ((b.all_piece >> t) & 1) {
                    if (v.own_names[t] != 0) --score;
                    break;
                }
            }
    }
    return score;
}

// Each knight and bishop: its square table.
int minor_squares(const Side_view& v) {
    int score = 0;
    for (int s = 0; s < 64; ++s) {
        if ((v.own[knight] >> s) & 1) score += v.white ? white_knight_square[s] : black_knight_square[s];
        if ((v.own[bishop] >> s) & 1) score += v.white ? white_bishop_square[s] : black_bishop_square[s];
    }
    return score;
}

Side_view view_of(const Bitboard& b, bool white) {
    return {white,
            white ? b.white_piece : b.black_piece,
            white ? b.black_piece : b.white_piece,
            white ? b.white_name_from_coord : b.black_name_from_coord,
            lowest_square(white ? b.white_piece[king] : b.black_piece[king]),
            (white ? b.value_black_material : b.value_white_material) <= endgame_material,
            white ? 1 : -1};
}

int side_terms(const Side_view& v, const Bitboard& b) {
    int score = doubled_pawns(v) + king_placement(v) + castled_rook(v) + rook_reach(v, b) + minor_squares(v);
    for (int s = 0; s < 64; ++s)
        if ((v.own[pawn] >> s) & 1) score += pawn_squares(v, s) + pawn_file_terms(v, s);
    return score;
}

} // namespace

int plain_evaluation(const Bitboard& b) { return side_terms(view_of(b, true), b) - side_terms(view_of(b, false), b); }

} // namespace vorun_test
