// Pseudo-legal move generation: captures and promotions first, then quiet moves and castling.
#pragma once

#include <cstddef>
#include <cstring>
#include <type_traits>

#include "board/attacks.h"
#include "board/bitboard.h"
#include "board/colour.h"
#include "board/move.h"
#include "board/slider_attacks.h"
#include "board/tables.h"
#include "movegen/castling.h"

namespace vorun {

namespace generate_detail {

// Ranks 2..7: no pawn can stand elsewhere, and the pawn tables stop at square 55.
constexpr U64 pawn_ranks = 0x00ffffffffffff00ull;

// Moves beyond move_list_limit are dropped.
// The count is a full address word, so that the 64-bit build indexes the list with it as it is.
struct Appender {
    Move_list& list;
    std::size_t count;
    void add(Move m, int sort) {
        if (count < move_list_limit) {
            list.move[count] = m;
            list.sort_value[count] = sort;
            ++count;
        }
    }
    void add_quiet(Move m) {
        if (count < move_list_limit) list.move[count++] = m;
    }
    // A quiet move where the caller knows that there is room.
    void put_quiet(Move m) { list.move[count++] = m; }
};

// capture_count and count set to n (at most move_list_limit). The 32-bit build stores both bytes at once:
// the compiler's own join of the two byte stores moved n through a byte register, which that
// build must free first.
static_assert(offsetof(Move_list, count) == offsetof(Move_list, capture_count) + 1);
inline void set_both_counts(Move_list& list, unsigned n) {
    if constexpr (wide_registers) {
        list.capture_count = list.count = static_cast<U8>(n);
    } else {
        const U16 both = static_cast<U16>(n * 0x0101u);
        std::memcpy(reinterpret_cast<unsigned char*>(&list) + offsetof(Move_list, capture_count), &both, sizeof both);
    }
}

// Runs emit(checked) with std::false_type when the list has room for Most more entries, else
// with std::true_type: most lists are far from full, and then no move tests the bound. The
// 32-bit build tests every move: the second copy of each loop measured dearer there.
template <unsigned Most, class Emit>
VORUN_INLINE void with_room(Appender& out, Emit&& emit) {
    if constexpr (!wide_registers) emit(std::true_type{});
    else if (out.count + Most <= move_list_limit) emit(std::false_type{});
    else emit(std::true_type{});
}

template <class Checked>
VORUN_INLINE void append_quiet(Appender& out, Move m, Checked) {
    if constexpr (Checked::value) out.add_quiet(m);
    else out.put_quiet(m);
}

// Calls visit(Ray) for each direction of a slider type in generation order: north, west,
// south, east, then north-east, north-west, south-west, south-east. The direction is a type,
// so each call is compiled with its own table and bit scan.
template <unsigned Type, class Visit>
VORUN_INLINE void for_each_ray(Visit&& visit) {
    if constexpr (Type != bishop) {
        visit(North{});
        visit(West{});
        visit(South{});
        visit(East{});
    }
    if constexpr (Type != rook) {
        visit(North_east{});
        visit(North_west{});
        visit(South_west{});
        visit(South_east{});
    }
}

// The squares a slider of the type on s attacks: up to and including the nearest occupied
// square of each of its rays.
template <unsigned Type>
VORUN_INLINE U64 slider_reach(unsigned s, U64 occupied) {
    static_assert(Type == rook || Type == bishop);
    return Type == rook ? rook_attacks(s, occupied) : bishop_attacks(s, occupied);
}

// The captures of the slider on s among `hits` (targets it attacks, at most one per ray), in
// ray order. Capture words here and below join the victim's code to a word built without it,
// whose piece part the compiler then builds once per piece.
template <Colour C, unsigned Lines, class Half_tag_type>
VORUN_INLINE void captures_along(Appender& out, const U8* enemy_names, unsigned s, U64 hits, unsigned type) {
    // A lone target needs no ray to order it.
    if (!(hits & (hits - 1))) {
        const unsigned t = bit_scan_forward(hits);
        const unsigned c = enemy_names[t];
        out.add(make_move_word(0, capture_move, s, t, type) | c, 10 * static_cast<int>(c) - static_cast<int>(type));
        return;
    }
    for_each_ray<Lines>([&](auto ray) VORUN_LAMBDA_INLINE {
        using Walk = Ray_from<decltype(ray), Half_tag_type::value>;
        if (!Walk::meets(s, hits)) return;
        const unsigned t = Walk::nearest(s, hits);
        const unsigned c = enemy_names[t];
        out.add(make_move_word(0, capture_move, s, t, type) | c, 10 * static_cast<int>(c) - static_cast<int>(type));
    });
}

// The targets of C's captures where the record keeps them (the opponent's occupancy).
template <Colour C>
VORUN_INLINE const U64& targets_in_record(const Bitboard& b) {
    return opponent<C> == white ? b.all_white_piece : b.all_black_piece;
}

// The 64-bit build looks every slider's sets up and tests the hits alone: a test for a target on
// the diagonals first (they hold none six times in ten) saved the lookup but was a second branch
// that follows no pattern, and measured about 1% slower. The 32-bit build walks the rays
// instead of looking the sets up, which measured cheaper there, and skips the diagonal walks of
// a piece with no target on its diagonals.
template <Colour C, unsigned Type>
VORUN_INLINE void slider_captures(Appender& out, const Bitboard& b, U64 targets) {
    const U8* enemy_names = names_of<opponent<C>>(b);
    const U64 occupied = b.all_piece;
    for_each_square_by_half(pieces_of<C>(b)[Type], [&](unsigned s, auto half) VORUN_LAMBDA_INLINE {
        using H = decltype(half);
        constexpr Half word = H::value;
        auto capture_along = [&](auto lines_type) VORUN_LAMBDA_INLINE {
            constexpr unsigned Lines = decltype(lines_type)::value;
            if constexpr (wide_registers) {
                if (const U64 hits = slider_reach<Lines>(s, occupied) & targets)
                    captures_along<C, Lines, H>(out, enemy_names, s, hits, Type);
            } else {
                // The sets are passed as the record keeps them: the ray walks read their words
                // there and leave the few registers to the walk itself.
                for_each_ray<Lines>([&](auto ray) VORUN_LAMBDA_INLINE {
                    Ray_from<decltype(ray), word>::on_nearest_if_in(
                        s, b.all_piece, targets_in_record<C>(b), [&](unsigned t) VORUN_LAMBDA_INLINE {
                            const unsigned c = enemy_names[t];
                            out.add(make_move_word(0, capture_move, s, t, Type) | c,
                                    10 * static_cast<int>(c) - static_cast<int>(Type));
                        });
                });
            }
        };
        if constexpr (Type != bishop) capture_along(std::integral_constant<unsigned, rook>{});
        if constexpr (Type != rook)
            if (wide_registers || (diagonal_lines[s] & targets))
                capture_along(std::integral_constant<unsigned, bishop>{});
    });
}

// hits: the targets the piece on s attacks.
template <Colour C>
VORUN_INLINE void leaper_captures(Appender& out, const Bitboard& b, unsigned s, U64 hits, unsigned type) {
    // Most pieces hit nothing: the 32-bit build then tests both words at once.
    if (!wide_registers && !hits) return;
    const U8* enemy_names = names_of<opponent<C>>(b);
    for_each_square(hits, [&](unsigned t) {
        const unsigned c = enemy_names[t];
        out.add(make_move_word(0, capture_move, s, t, type) | c, 10 * static_cast<int>(c) - static_cast<int>(type));
    });
}

// Each ray gives the empty squares in front of its nearest piece, or all of it when clear.
template <Colour C, unsigned Type>
VORUN_INLINE void slider_quiets(Appender& out, const Bitboard& b) {
    const U64 occupied = b.all_piece;
    for_each_square_by_half(pieces_of<C>(b)[Type], [&](unsigned s, auto half) VORUN_LAMBDA_INLINE {
        constexpr unsigned most = Type == queen ? 27 : Type == rook ? 14 : 13;
        const Move base = make_move_word(0, quiet_move, s, 0, Type);
        with_room<most>(out, [&](auto checked) VORUN_LAMBDA_INLINE {
            auto quiets_along = [&](auto lines) VORUN_LAMBDA_INLINE {
                constexpr unsigned Lines = decltype(lines)::value;
                const U64 free = slider_reach<Lines>(s, occupied) & ~occupied;
                for_each_ray<Lines>([&](auto ray) VORUN_LAMBDA_INLINE {
                    Ray_from<decltype(ray), decltype(half)::value>::for_each_on_ray(
                        s, free, [&](unsigned t) { append_quiet(out, base | t << 18, checked); });
                });
            };
            if constexpr (Type != bishop) quiets_along(std::integral_constant<unsigned, rook>{});
            if constexpr (Type != rook) quiets_along(std::integral_constant<unsigned, bishop>{});
        });
    });
}

// Squares of ranks 2..7 from which a pawn of C has something for the capture generator: a
// target on one of its attack squares, the promotion rank, or the en passant rank while a
// capture is open. The file and rank masks are joined before the shifts.
template <Colour C>
inline U64 pawns_with_captures(const Bitboard& b, U64 targets) {
    constexpr U64 a_file = 0x0101010101010101ull;
    constexpr U64 h_file = a_file << 7;
    constexpr U64 promotion_rank = Side<C>::promotion_mask;
    constexpr U64 en_passant_rank = Side<C>::en_passant_mask;
    constexpr U64 from_a = C == white ? ~a_file & pawn_ranks << 9 : ~a_file & pawn_ranks >> 7;
    constexpr U64 from_h = C == white ? ~h_file & pawn_ranks << 7 : ~h_file & pawn_ranks >> 9;
    static_assert((promotion_rank | en_passant_rank) == ((promotion_rank | en_passant_rank) & pawn_ranks));
    const U64 attackers = C == white ? ((targets & from_a) >> 9) | ((targets & from_h) >> 7)
                                     : ((targets & from_h) << 9) | ((targets & from_a) << 7);
    return attackers | promotion_rank | (b.taking_passage_yes == 1 ? en_passant_rank : 0);
}

} // namespace generate_detail

namespace generate_detail {

template <Colour C>
VORUN_INLINE void captures_into(Move_list& list, const Bitboard& b) {
    constexpr int forward = Side<C>::forward;
    constexpr unsigned promotion_rank = Side<C>::promotion_rank;
    constexpr unsigned en_passant_rank = Side<C>::en_passant_rank;
    const auto& pawn_attacks = C == white ? white_pawn_attacks : black_pawn_attacks;
    const U64 targets = occupancy_of<opponent<C>>(b);
    const U8* enemy_names = names_of<opponent<C>>(b);
    const U64* own = pieces_of<C>(b);
    Appender out{list, 0};

    constexpr int pawn_step = C == white ? 1 : -1;
    const U64 pawns = own[pawn] & pawns_with_captures<C>(b, targets);
    // Most positions give no pawn anything to do: the 32-bit build then skips the word walks.
    if (wide_registers || pawns) {
        for_each_square_by_reach<pawn_step, pawn_step>(pawns, [&](unsigned s, auto reach) VORUN_LAMBDA_INLINE {
            constexpr Half R = decltype(reach)::value;
            const unsigned rank = s >> 3, file = s & 7;
            if (rank == promotion_rank) {
                const unsigned ahead = s + forward;
                if (!(b.all_piece & square_bit[ahead]))
                    for (unsigned type : {promote_queen, promote_rook, promote_bishop, promote_knight})
                        out.add(make_move_word(0, type, s, ahead, pawn), static_cast<int>(type));
                for (U64 set = meet_in<R>(pawn_attacks[s], targets); set; set &= set - 1) {
                    const unsigned t = bit_scan_forward(set);
                    const unsigned c = enemy_names[t];
                    for (unsigned type :
                         {capture_promote_queen, capture_promote_rook, capture_promote_bishop, capture_promote_knight})
                        out.add(make_move_word(c, type, s, t, pawn), static_cast<int>(type));
                }
            } else {
                leaper_captures<C>(out, b, s, meet_in<R>(pawn_attacks[s], targets), pawn);
            }
            if (b.taking_passage_yes == 1 && rank == en_passant_rank) {
                const unsigned e = b.taking_passage_y * 8u + b.taking_passage_x;
                const bool toward_h = C == white ? e == s + 9 : e == s - 7;
                const bool toward_a = C == white ? e == s + 7 : e == s - 9;
                if ((toward_h && file != 7) || (toward_a && file != 0))
                    out.add(make_move_word(enemy_names[e - forward], en_passant_move, s, e, pawn), 5);
            }
        });
    }
    for_each_square(own[knight], [&](unsigned s) VORUN_LAMBDA_INLINE {
        leaper_captures<C>(out, b, s, knight_attacks[s] & targets, knight);
    });
    slider_captures<C, bishop>(out, b, targets);
    slider_captures<C, rook>(out, b, targets);
    slider_captures<C, queen>(out, b, targets);
    auto king_captures = [&](unsigned k, auto reach) VORUN_LAMBDA_INLINE {
        leaper_captures<C>(out, b, k, meet_in<decltype(reach)::value>(king_attacks[k], targets), king);
    };
    if constexpr (wide_registers) {
        if (own[king]) with_reach<-1, 1>(bit_scan_forward(own[king]), king_captures);
    } else {
        // The king's word tells its reach in part, and the words are tested one by one.
        if (const U32 low = static_cast<U32>(own[king])) {
            const unsigned k = lowest_bit(low);
            if (k < 24) king_captures(k, Half_tag<Half::low>{});
            else king_captures(k, Half_tag<Half::any>{});
        } else if (const U32 high = static_cast<U32>(own[king] >> 32)) {
            const unsigned k = 32 + lowest_bit(high);
            if (k >= 40) king_captures(k, Half_tag<Half::high>{});
            else king_captures(k, Half_tag<Half::any>{});
        }
    }
    set_both_counts(list, static_cast<unsigned>(out.count));
}

template <Colour C>
VORUN_INLINE void quiets_into(Move_list& list, const Bitboard& b) {
    constexpr int forward = Side<C>::forward;
    const U64* own = pieces_of<C>(b);
    const U64 empty = ~b.all_piece;
    Appender out{list, list.count};

    if (own[king]) {
        const unsigned k = bit_scan_forward(own[king]);
        const Move base = make_move_word(0, quiet_move, k, 0, king);
        with_room<8>(out, [&](auto checked) VORUN_LAMBDA_INLINE {
            for_each_square(king_attacks[k] & empty, [&](unsigned t) { append_quiet(out, base | t << 18, checked); });
        });
        using Queen_side = Castling<C, Wing::queen_side>;
        using King_side = Castling<C, Wing::king_side>;
        if (castling_allowed<C, Wing::queen_side>(b))
            out.add(make_move_word(0, castle_queen_side, k, Queen_side::king_to, king), castle_queen_side);
        if (castling_allowed<C, Wing::king_side>(b))
            out.add(make_move_word(0, castle_king_side, k, King_side::king_to, king), castle_king_side);
    }
    slider_quiets<C, queen>(out, b);
    slider_quiets<C, rook>(out, b);
    slider_quiets<C, bishop>(out, b);
    for_each_square_by_half(own[knight], [&](unsigned s, auto) VORUN_LAMBDA_INLINE {
        const Move base = make_move_word(0, quiet_move, s, 0, knight);
        with_room<8>(out, [&](auto checked) VORUN_LAMBDA_INLINE {
            for_each_square_by_half(knight_attacks[s] & empty, [&](unsigned t, auto) VORUN_LAMBDA_INLINE {
                append_quiet(out, base | t << 18, checked);
            });
        });
    });
    // Pushes by whole sets: a pawn's single step lands on the square ahead, so the single
    // steps in ascending order are the pawns in ascending order. Steps to the last rank are
    // promotions, which the capture generator makes.
    using S = Side<C>;
    const U64 pawns = own[pawn] & pawn_ranks;
    const U64 singles = S::ahead(pawns) & empty;
    const U64 doubles = S::ahead(S::ahead(pawns & S::pawn_start_mask) & empty) & empty;
    // Two pushes at most from each of the six ranks a pawn can stand on.
    with_room<2 * 48>(out, [&](auto checked) VORUN_LAMBDA_INLINE {
        for_each_square_by_half(singles & ~S::last_rank_mask, [&](unsigned single, auto) VORUN_LAMBDA_INLINE {
            const unsigned s = single - forward, twice = single + forward;
            const bool double_step = holds_in<Half::any>(doubles, twice);
            if (C == black && double_step) append_quiet(out, make_move_word(0, quiet_move, s, twice, pawn), checked);
            append_quiet(out, make_move_word(0, quiet_move, s, single, pawn), checked);
            if (C == white && double_step) append_quiet(out, make_move_word(0, quiet_move, s, twice, pawn), checked);
        });
    });
    list.count = static_cast<U8>(out.count);
}

// The search's own record stands at a fixed address: read there, its fields need no register
// for the record's address, which the 32-bit build, with six free registers, reloaded from its
// arguments some twenty times a call.
template <void (*Fill)(Move_list&, const Bitboard&)>
[[gnu::noinline]] void fill_from_record(Move_list& list) {
    Fill(list, bitboard);
}

// The search's record takes the copy compiled for it, any other record the general one.
template <void (*Fill)(Move_list&, const Bitboard&)>
inline void fill_list(Move_list& list, const Bitboard& b) {
    if (&b == &bitboard) fill_from_record<Fill>(list);
    else Fill(list, b);
}

} // namespace generate_detail

// Captures, en passant and promotions of the side C, from slot 0, with their sort values.
template <Colour C>
inline void generate_captures(Move_list& list, const Bitboard& b) {
    generate_detail::fill_list<generate_detail::captures_into<C>>(list, b);
}

// Quiet moves and castling of the side C, appended behind the capture section.
template <Colour C>
inline void generate_quiet(Move_list& list, const Bitboard& b) {
    generate_detail::fill_list<generate_detail::quiets_into<C>>(list, b);
}

inline void generate_captures_white(Move_list& list, const Bitboard& b) { generate_captures<white>(list, b); }
inline void generate_captures_black(Move_list& list, const Bitboard& b) { generate_captures<black>(list, b); }
inline void generate_quiet_white(Move_list& list, const Bitboard& b) { generate_quiet<white>(list, b); }
inline void generate_quiet_black(Move_list& list, const Bitboard& b) { generate_quiet<black>(list, b); }

// Captures then quiet moves into one list, as position setup and the root need.
template <Colour C>
inline void generate_all(Move_list& list, const Bitboard& b) {
    generate_captures<C>(list, b);
    generate_quiet<C>(list, b);
}

} // namespace vorun
