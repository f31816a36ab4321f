// FEN reading, castling rights checked against the board, and the move texts of a position line.
#include "uci/position.h"

#include "board/colour.h"
#include "board/make_move.h"
#include "board/zobrist.h"
#include "movegen/generate.h"
#include "search/repetition.h"
#include "io/output.h"

namespace vorun {

namespace {

// A right survives only while its side's only king and the rook stand at home: castling moves
// them without looking.
template <Colour C, Wing W>
void drop_right_unless_at_home(Bitboard& b) {
    using K = Castling<C, W>;
    const U64* own = pieces_of<C>(b);
    if (!(own[king] == square_bit[K::king_from] && (own[rook] & square_bit[K::rook_from]))) K::right(b) = 0;
}

constexpr std::size_t fen_start = 13; // first character after "position fen "

int file_of_char(char c) { return c >= 'a' && c <= 'h' ? c - 'a' : -1; }
int rank_of_char(char c) { return c >= '1' && c <= '8' ? c - '1' : -1; }

int piece_of_letter(char c, Colour& colour) {
    switch (c) {
    case 'P': colour = white; return pawn;
    case 'N': colour = white; return knight;
    case 'B': colour = white; return bishop;
    case 'R': colour = white; return rook;
    case 'Q': colour = white; return queen;
    case 'K': colour = white; return king;
    case 'p': colour = black; return pawn;
    case 'n': colour = black; return knight;
    case 'b': colour = black; return bishop;
    case 'r': colour = black; return rook;
    case 'q': colour = black; return queen;
    case 'k': colour = black; return king;
    default: return no_piece;
    }
}

// Reads the FEN from `fen_start`; false when its placement would leave the board or puts
// a pawn on the first or eighth rank.
bool read_fen(std::string_view text) {
    Bitboard& b = bitboard;
    clear_bitboard(b);
    std::size_t p = fen_start;
    auto at = [&](std::size_t i) { return i < text.size() ? text[i] : ' '; };

    // Piece placement, rank 8 first.
    int rank_index = 0;
    while (at(p) != ' ') {
        int file = 0;
        while (at(p) != '/' && at(p) != ' ') {
            const char c = at(p);
            Colour colour = white;
            if (const int type = piece_of_letter(c, colour); type != no_piece) {
                if (file >= 8 || rank_index >= 8) return false;
                const int square = 56 - 8 * rank_index + file;
                if (type == pawn && (square < 8 || square >= 56)) return false;
                const U64 bit = square_bit[square];
                if (colour == white) {
                    b.all_white_piece |= bit;
                    b.white_piece[type] |= bit;
                    b.white_name_from_coord[square] = static_cast<U8>(type);
                } else {
                    b.all_black_piece |= bit;
                    b.black_piece[type] |= bit;
                    b.black_name_from_coord[square] = static_cast<U8>(type);
                }
                ++file;
            } else if (c >= '1' && c <= '8') {
                file += c - '0';
            } else {
                ++file; // an unknown character stands for one empty square
            }
            if (file > 8) return false;
            ++p;
        }
        if (at(p) == '/') {
            ++p;
            if (++rank_index >= 8) return false; // a ninth rank, even an empty one
        }
    }
    b.all_piece = b.all_white_piece | b.all_black_piece;

    // Side to move: anything but "w", or nothing, gives black.
    while (p < text.size() && text[p] == ' ') ++p;
    b.colour_move = p < text.size() && text[p] == 'w' ? 1 : 0;
    p += 2;

    // Castling rights.
    b.castling_K = b.castling_Q = b.castling_k = b.castling_q = 0;
    for (; p < text.size() && text[p] != ' '; ++p) {
        switch (text[p]) {
        case 'K': b.castling_K = 1; break;
        case 'Q': b.castling_Q = 1; break;
        case 'k': b.castling_k = 1; break;
        case 'q': b.castling_q = 1; break;
        default: break;
        }
    }
    drop_right_unless_at_home<white, Wing::king_side>(b);
    drop_right_unless_at_home<white, Wing::queen_side>(b);
    drop_right_unless_at_home<black, Wing::king_side>(b);
    drop_right_unless_at_home<black, Wing::queen_side>(b);

    // En passant square; a field that ends early counts as absent.
    while (p < text.size() && text[p] == ' ') ++p;
    b.taking_passage_yes = b.taking_passage_x = b.taking_passage_y = 0;
    if (p + 1 < text.size() && text[p] != '-') {
        b.taking_passage_yes = 1;
        b.taking_passage_x = static_cast<U8>(file_of_char(text[p]));
        b.taking_passage_y = static_cast<U8>(rank_of_char(text[p + 1]));
    }
    // Kept only when the square fits the board: the capture removes the pawn beyond the
    // square without looking, so a square no pawn has just crossed would corrupt the record.
    if (b.taking_passage_yes) {
        constexpr int white_capture_rank = 5, black_capture_rank = 2; // the sixth and third ranks
        const bool white_moves = b.colour_move == white;
        const int target_rank = white_moves ? white_capture_rank : black_capture_rank;
        const int beyond = b.taking_passage_x + 8 * (white_moves ? target_rank - 1 : target_rank + 1);
        const U64 enemy_pawns = white_moves ? b.black_piece[pawn] : b.white_piece[pawn];
        const bool fits = b.taking_passage_x < 8 && b.taking_passage_y == target_rank &&
                          !(b.all_piece & square_bit[b.taking_passage_x + 8 * target_rank]) &&
                          (enemy_pawns & square_bit[beyond]);
        if (!fits) b.taking_passage_yes = b.taking_passage_x = b.taking_passage_y = 0;
    }
    return true;
}

// Game history entry for the position after `count` move texts; past the last slot the
// oldest entry gives way, so the newest positions are always kept.
void record_game_position(unsigned count) {
    if (count < game_key_slots) {
        store_game_key(bitboard.hash_key, static_cast<U16>(count));
        return;
    }
    for (int i = 0; i + 1 < game_key_slots; ++i) zobrist.game_key[i] = zobrist.game_key[i + 1];
    store_game_key(bitboard.hash_key, game_key_slots - 1);
}

void moves_error() { Output_line().text("WARNING ! moves error\n").send(); }

} // namespace

bool apply_move_text(std::string_view coordinates, char promotion_letter, bool has_promotion) {
    const int from_file = file_of_char(coordinates[0]), from_rank = rank_of_char(coordinates[1]);
    const int to_file = file_of_char(coordinates[2]), to_rank = rank_of_char(coordinates[3]);
    if (from_file < 0 || from_rank < 0 || to_file < 0 || to_rank < 0) {
        moves_error();
        return false;
    }
    const unsigned origin = static_cast<unsigned>(from_file + 8 * from_rank);
    const unsigned target = static_cast<unsigned>(to_file + 8 * to_rank);

    static Move_list list;
    const bool white_moves = bitboard.colour_move == white;
    if (white_moves) generate_all<white>(list, bitboard);
    else generate_all<black>(list, bitboard);

    int match = -1;
    for (unsigned i = 0; i < list.count; ++i)
        if (from(list.move[i]) == origin && to(list.move[i]) == target) {
            match = static_cast<int>(i);
            break;
        }
    if (match >= 0 && has_promotion) {
        // The four promotions of one pawn move stand together: queen, rook, bishop, knight.
        const unsigned type = move_type(list.move[match]);
        const bool promotion = type >= promote_knight;
        int step = -1;
        switch (promotion_letter) {
        case 'q': step = 0; break;
        case 'r': step = 1; break;
        case 'b': step = 2; break;
        case 'n': step = 3; break;
        default: break;
        }
        if (step < 0 || (step > 0 && !promotion)) match = -1;
        else match += step;
        if (match >= list.count) match = -1;
    }
    if (match < 0) {
        moves_error();
        return false;
    }
    if (white_moves) make_move<white>(bitboard, static_cast<U8>(match), 0, list.move);
    else make_move<black>(bitboard, static_cast<U8>(match), 0, list.move);
    return true;
}

void position_command(std::string_view line) {
    // The move list ends the FEN: a FEN short of fields must not read move texts as them.
    const std::string_view text =
        line.substr(0, 12) == "position fen" ? line.substr(0, line.find("moves")) : START_FEN;
    if (!read_fen(text)) {
        Output_line().text("WARNING ! fen error\n").send();
        clear_bitboard(bitboard);
        clear_game_keys();
        compute_hash_key(zobrist);
        store_game_key(bitboard.hash_key, 0);
        return;
    }
    clear_game_keys();
    compute_hash_key(zobrist);
    store_game_key(bitboard.hash_key, 0);

    const std::size_t word = line.find("moves");
    if (word == std::string_view::npos) return;
    unsigned count = 0;
    for (std::size_t p = word + 6; p + 3 < line.size(); p += 5) {
        const std::string_view coordinates = line.substr(p, 4);
        const bool has_promotion = p + 4 < line.size() && line[p + 4] != ' ';
        const char letter = has_promotion ? line[p + 4] : ' ';
        if (has_promotion) ++p;
        apply_move_text(coordinates, letter, has_promotion);
        compute_hash_key(zobrist);
        record_game_position(++count);
    }
}

} // namespace vorun
