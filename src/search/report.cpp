// Text of the search reports: move squares, promotion letters, mate and centipawn scores.
#include "search/report.h"

#include <cmath>
#include <cstdint>

#include "search/score.h"
#include "io/output.h"

namespace vorun {

// Turns search results into the info and bestmove text for the host. Scores arrive from white's
// point of view and are negated for a black root before score_text picks the mate or centipawn
// form. The two variables carry state between calls of report_root_move, which uses them to cut
// repeats; report_iteration does not touch them.
int last_info_score = 0;
U8 last_info_depth = 0;

namespace {

char piece_letter(int type) {
    constexpr char letters[] = "xpnbrqk";
    return type >= 0 && type <= 6 ? letters[type] : ' ';
}

// The low three bits of a square are its file, the rest its rank: 12 gives 12 & 7 = 4, 'e', and
// (12 >> 3) + 1 = 2, hence "e2".
void squares(Output_line& out, Move m) {
    out.ch(static_cast<char>('a' + (from(m) & 7))).number((from(m) >> 3) + 1);
    out.ch(static_cast<char>('a' + (to(m) & 7))).number((to(m) >> 3) + 1);
}

// Suffix of the iteration and best-move lines: a letter for promotions only.
void promotion_suffix(Output_line& out, Move m) {
    const int type = static_cast<int>(move_type(m));
    if (type <= en_passant_move) return;
    // Subtracting 10 or 20 leaves the index piece_letter expects, so renumbering the move types
    // would change the letters.
    out.ch(piece_letter(type <= promote_queen ? type - 10 : type - 20));
}

// Suffix of the per-move line: a letter for promotions, nothing after en passant, else a space.
void root_line_suffix(Output_line& out, Move m) {
    const int type = static_cast<int>(move_type(m));
    if (type == en_passant_move) return;
    if (type >= promote_knight && type <= promote_queen) out.ch(piece_letter(type - 10));
    else if (type >= capture_promote_knight && type <= capture_promote_queen) out.ch(piece_letter(type - 20));
    else out.ch(' ');
}

// The mate figure is the length of the line, negative when the shown side is the one mated. A mate
// at ply 3 scores 1000000 - 3000 = 997000, well past the threshold.
void score_text(Output_line& out, int shown, int line_count) {
    if (shown > mate_report_threshold) out.text(" score mate ").number(line_count);
    else if (shown < -mate_report_threshold) out.text(" score mate ").number(-line_count);
    else out.text(" score cp ").number(shown);
}

// nps as a 32-bit integer; out-of-range values come out as the x86 conversion gives them.
std::int32_t truncated_rate(double rate) {
    // The negated test also catches NaN, and infinity from a division by zero seconds; casting
    // either to an integer is undefined in C++.
    if (!(rate > -2147483649.0 && rate < 2147483648.0)) return INT32_MIN;
    return static_cast<std::int32_t>(rate);
}

} // namespace

void report_current_move(Move move, unsigned move_number, unsigned depth) {
    Output_line out;
    out.text("info currmove ");
    squares(out, move);
    out.text(" currmovenumber ").number(move_number).text(" depth ").number(depth).text("\n");
}

void report_root_move(U8 white_root, const PV_line& line, U64 root_nodes, U8 depth, int score) {
    Output_line out;
    // An unchanged score at the same depth yields just the empty line; at a new depth the empty
    // line is followed by the full report.
    if (score == last_info_score) {
        out.text("\n");
        if (depth == last_info_depth) return;
    }
    last_info_score = score;
    last_info_depth = depth;
    out.text("info ").text(" depth ").number(depth).text(" seldepth ").number(line.count);
    score_text(out, white_root == 1 ? score : -score, line.count);
    out.text(" nodes ").unsigned_number(root_nodes);
    // The moves are printed only if the line carries this score, sign ignored; otherwise a
    // diagnostic block replaces them. Widening first keeps the absolute value of INT_MIN defined.
    if (std::abs(static_cast<long long>(line.score_move)) == std::abs(static_cast<long long>(score))) {
        out.text(" pv ");
        for (U8 i = 0; i < line.count; ++i) {
            squares(out, line.moves[i]);
            root_line_suffix(out, line.moves[i]);
            out.text(" ");
        }
    } else {
        out.text("\n").text("ERROR LINE ").text("\n");
        out.text(" value = ").number(score).text("\n");
        out.text(" PV_best_point.score_move = ").number(line.score_move).text("\n");
        out.text("**********************").text("\n").text("  ").text("\n");
    }
    out.text("\n");
}

bool report_iteration(U8 white_to_move, int score, U64 node_total, double seconds, U64 node_figure,
                      const PV_line& line, U8 depth) {
    Output_line out;
    out.text("info ").text(" nps ").number(truncated_rate(static_cast<double>(node_total) / seconds));
    out.text(" depth ").number(depth).text(" seldepth ").number(line.count);
    const int shown = white_to_move ? score : -score;
    score_text(out, shown, line.count);
    out.text(" nodes ").unsigned_number(node_figure).text(" pv ");
    for (U8 i = 0; i < line.count; ++i) {
        squares(out, line.moves[i]);
        promotion_suffix(out, line.moves[i]);
        out.text(" ");
    }
    out.text("\n");
    // Same strict bounds as score_text, so the result agrees with the printed form.
    return shown > mate_report_threshold || shown < -mate_report_threshold;
}

void report_best_move(Move move) {
    Output_line out;
    out.text("bestmove ");
    if (move == 0) {
        out.text("0000");
    } else {
        squares(out, move);
        promotion_suffix(out, move);
    }
    out.text("\n");
}

} // namespace vorun
