// The self-check messages, in the order the fields are compared.
#include "board/self_check.h"

#include "io/output.h"

namespace vorun {

// Compares two position records member by member and writes a line of text for each mismatch, so
// equal records produce no output. Both records are taken by const reference and there is no
// return value, so a caller learns the result from the output alone. Comparison never stops at the
// first difference: one wrong update can give several lines, single values first, then the arrays
// by index.
void Test_Bitboard(const Bitboard& saved, const Bitboard& live) {
    auto report = [](bool differs, const char* message) {
        if (differs) Output_line().text(message).text("\n").send();
    };
    report(saved.all_piece != live.all_piece, "white test_all_piece != bitboard->all_piece");
    report(saved.all_white_piece != live.all_white_piece, "white test_all_white_piece != bitboard->all_white_piece");
    report(saved.all_black_piece != live.all_black_piece, "white test_all_black_piece != bitboard->all_black_piece");
    report(saved.colour_move != live.colour_move, "white test_colour_move != bitboard->colour_move");
    // These three are compared independently, so a differing x or y is reported even when the yes
    // field agrees in both records.
    report(saved.taking_passage_yes != live.taking_passage_yes,
           "white test_taking_passage_yes != bitboard->taking_passage_yes");
    report(saved.taking_passage_x != live.taking_passage_x, "white test_taking_passage_x != bitboard->taking_passage_x");
    report(saved.taking_passage_y != live.taking_passage_y, "white test_taking_passage_y != bitboard->taking_passage_y");
    report(saved.castling_Q != live.castling_Q, "white test_castling_Q != bitboard->castling_Q");
    report(saved.castling_K != live.castling_K, "white test_castling_K != bitboard->castling_K");
    report(saved.castling_q != live.castling_q, "white test_castling_q != bitboard->castling_q");
    report(saved.castling_k != live.castling_k, "white test_castling_k != bitboard->castling_k");
    // The stored keys are compared as they are and nothing is recomputed, so equal keys do not
    // show that either one matches its own pieces.
    report(saved.hash_key != live.hash_key, "white test_hash_key !=  bitboard->hash_key");
    report(saved.value_white_material != live.value_white_material,
           "white test_value_white_material != bitboard->value_white_material");
    report(saved.value_black_material != live.value_black_material,
           "white test_value_black_material != bitboard->value_black_material");

    // The index goes out after the fixed message text, since the n or k inside that text is
    // literal and would not tell which entry differs.
    auto report_indexed = [](bool differs, const char* message, int index) {
        if (differs) Output_line().text(message).number(index).text("\n").send();
    };
    // Seven entries cover indexes 0 to 6, and king, the highest piece code used in a move word, is
    // 6.
    for (int n = 0; n < 7; ++n) {
        report_indexed(saved.white_piece[n] != live.white_piece[n],
                       "white test_white_piece[n] = bitboard->white_piece[n]", n);
        report_indexed(saved.black_piece[n] != live.black_piece[n],
                       "white test_black_piece[n] = bitboard->black_piece[n]", n);
    }
    // Both colours are checked at one index before the next, so differences at 10 and 11 come out
    // as white 10, black 10, white 11, black 11.
    for (int k = 0; k < 64; ++k) {
        report_indexed(saved.white_name_from_coord[k] != live.white_name_from_coord[k],
                       "white test_white_name_from_coord[k] = bitboard->white_name_from_coord[k]", k);
        report_indexed(saved.black_name_from_coord[k] != live.black_name_from_coord[k],
                       "white test_black_name_from_coord[k] = bitboard->black_name_from_coord[k]", k);
    }
}

} // namespace vorun
