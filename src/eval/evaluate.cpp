// King placement and shelter, pawn placement and structure, rook file reach, minor piece squares.
//
// Where each rule is held (tests/eval/plain_evaluation.cpp states them one by one, plainly):
//   square tables of kings and pawns   eval_tables.h, built from their rules
//   knights and bishops                minor_square_value (board/square_values.h); make and unmake
//                                      keep the sum in the record's minor_square_sum
//   which pawn table counts            pawn_lanes: a square's four pawn tables side by side, summed
//                                      by rank in rank_lanes; middle_lane_shift picks the lane by
//                                      the king's square
//   open file, neighbours, passed      pawn_file_terms, by square and the pattern of the neighbour
//                                      files with an enemy pawn ahead
//   doubled pawns                      doubled_files
//   king table and shield              king_terms, by king square
//   king in front of its rook          rooks_beside_king, by king square
//   rook file reach                    file_reach, by rook square and file occupancy (the record's
//                                      files_occupied, kept by make and unmake)
// Two caches, both matched exactly:
//   pawn_entries       keyed by the two pawn sets: the file, neighbour, passed and doubled terms
//                      and each side's lanes
//   structure_entries  keyed by the white pawns with each side's king square and phase in
//                      the pawn-free first and last ranks' bytes, and by the black pawns: all pawn
//                      and king terms, and the rook files each king stands in front of
#include "eval/evaluate.h"

#include <algorithm>
#include <array>
#include <bit>

#include "board/attacks.h"
#include "board/bitboard.h"
#include "board/colour.h"
#include "board/tables.h"
#include "eval/eval_tables.h"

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

// For a rook on each square and each occupancy of its file: how many squares the rook reaches
// along the file, up to and including the nearest occupied square each way, and those two
// nearest pieces' squares, the only reached squares that can hold own pieces. Where a way has no
// piece, the rook's own square stands in, counted once more in the reach since it always holds an
// own piece. Indexed by the rook's square rather than its rank, so that the nearest squares need
// no file added (64 KB, of which a search reads a few lines).
struct alignas(4) File_reach {
    U8 squares;
    U8 up;
    U8 down;
};
// Flat, entry (square << 8 | file occupancy): one index formed in a 32-bit register.
using File_reach_table = std::array<File_reach, 64 * 256>;
constexpr File_reach_table file_reach = [] {
    File_reach_table t{};
    for (int s = 0; s < 64; ++s)
        for (int occupied = 0; occupied < 256; ++occupied) {
            const int rank = s / 8, file = s % 8;
            File_reach& e = t[s << 8 | occupied];
            e.up = e.down = static_cast<U8>(s);
            int count = 2;
            for (int r = rank + 1; r < 8; ++r) {
                ++count;
                if (occupied & (1 << r)) {
                    e.up = static_cast<U8>(8 * r + file);
                    --count;
                    break;
                }
            }
            for (int r = rank - 1; r >= 0; --r) {
                ++count;
                if (occupied & (1 << r)) {
                    e.down = static_cast<U8>(8 * r + file);
                    --count;
                    break;
                }
            }
            e.squares = static_cast<U8>(count);
        }
    return t;
}();
// A rook on d4 with pieces on d6 and d1: d5, d6, d3, d2, d1; one on a1 of an empty file: a2-a8
// and itself twice.
static_assert(file_reach[27 << 8 | 0x29].squares == 5 && file_reach[27 << 8 | 0x29].up == 43 &&
              file_reach[27 << 8 | 0x29].down == 3 && file_reach[1].squares == 9 && file_reach[1].up == 0);

// The count less the squares a and b that hold own pieces. The 64-bit build tests them as bits
// of the own set, which stays in a register for all the side's rooks (bt and sbb, which GCC does
// not choose for a shifted bit): the test then waits on no load. The 32-bit build reads the own
// names by square, a byte compare each, where the set would take two words.
inline int less_own_pieces(int count, unsigned a, unsigned b, [[maybe_unused]] U64 own,
                           [[maybe_unused]] const U8* own_names) {
#if defined(__GNUC__) && defined(__x86_64__)
    asm("bt %2, %1\n\tsbb $0, %0\n\tbt %3, %1\n\tsbb $0, %0" : "+r"(count) : "r"(own), "r"(U64{a}), "r"(U64{b}) : "cc");
    return count;
#else
    return count - (own_names[a] != 0) - (own_names[b] != 0);
#endif
}

// Squares of the file a rook on s reaches, up to and including the nearest piece each way,
// less those holding own pieces; files_occupied is the record's occupancy byte of each file,
// which make keeps, and own and own_names the own side's occupancy and piece type by square, so
// that the own pieces among the two nearest take a test each instead of a gather of the own set.
inline int file_reach_count(unsigned s, const U8* files_occupied, U64 own, const U8* own_names) {
    const File_reach& e = file_reach[s << 8 ^ files_occupied[s & 7]];
    return less_own_pieces(e.squares, e.up, e.down, own, own_names);
}

// The squares of the set on one rank, as bit f for file f.
inline unsigned rank_byte(U64 set, unsigned rank) {
    if constexpr (wide_registers) return static_cast<unsigned>(set >> (8 * rank)) & 0xff;
    const U32 word = static_cast<U32>(rank >= 4 ? set >> 32 : set);
    return (word >> (8 * (rank & 3))) & 0xff;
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

// Squares with an enemy pawn ahead of them on their file, from colour C's view: the enemy pawns
// filled back towards C's side, so that each pawn tests its own file and its neighbours' with
// one bit each.
template <Colour C>
inline U64 enemy_pawns_ahead(U64 enemy_pawns) {
    using S = Side<C>;
    U64 span = S::back(enemy_pawns, 1);
    span |= S::back(span, 1);
    span |= S::back(span, 2);
    span |= S::back(span, 4);
    return span;
}

// Open-file, neighbour and passed terms of a pawn of colour C on s with no enemy pawn ahead,
// from its own side's view, for each pattern of its neighbours on the rank with an enemy pawn
// ahead (bit 0 the square below s, bit 2 above, bit 1 clear; each ignored where it lies off the
// pawn's rank), entry s << 3 | pattern. A pawn reads its pattern as three bits of the set of
// squares with an enemy pawn ahead.
template <Colour C>
constexpr std::array<std::int16_t, 64 * 8> pawn_file_terms = [] {
    const auto& passed = C == white ? white_passed_pawn : black_passed_pawn;
    std::array<std::int16_t, 64 * 8> t{};
    for (unsigned s = 0; s < 64; ++s)
        for (unsigned pattern = 0; pattern < 8; ++pattern) {
            const unsigned file = s & 7;
            int score = open_file_bonus;
            int clear_sides = (file == 0 || file == 7) ? 1 : 0;
            if (file < 7 && !(pattern & 4)) {
                score += open_file_bonus;
                ++clear_sides;
            }
            if (file > 0 && !(pattern & 1)) {
                score += open_file_bonus;
                ++clear_sides;
            }
            if (clear_sides == 2) score += passed[s];
            t[s << 3 | pattern] = static_cast<std::int16_t>(score);
        }
    return t;
}();
// a5 with nothing ahead: 10 + 10 + 40 passed; b7 with c7's file blocked: 10 + 10; h2 with g2's:
// 10.
static_assert(pawn_file_terms<white>[32 << 3 | 1] == 60 && pawn_file_terms<white>[49 << 3 | 4] == 20 &&
              pawn_file_terms<black>[15 << 3 | 1] == 10);

// The pattern of pawn_file_terms for a pawn on s of half H: the set turned so that s - 1 comes
// first. Within one word the turn wraps from a file's edge to the other edge of the word, a bit
// the pattern ignores, so the 32-bit build turns the pawn's word alone.
template <Half H>
inline unsigned blocked_pattern(U64 blocked, unsigned s) {
    if constexpr (H == Half::any) return static_cast<unsigned>(std::rotr(blocked, static_cast<int>((s - 1) & 63))) & 7;
    return std::rotr(half_word<H>(blocked), static_cast<int>((s - 1) & 31)) & 7;
}

// A king's terms but the castled-rook term by square: its endgame table value, and in the
// middlegame its shield, the three files around the king's file (less those off the board) on
// the rank before it, as a byte and that rank, with its middlegame table value less a gap for
// each of those squares, so that each own pawn there gives one gap back. A king on its last
// rank has no shield; no_king has all terms 0.
struct King_terms {
    std::int16_t middle;
    std::int8_t end;
    U8 rank;
    U8 files;
};

template <Colour C>
constexpr std::array<King_terms, no_king + 1> king_terms = [] {
    std::array<King_terms, no_king + 1> t{};
    for (unsigned k = 0; k < no_king; ++k) {
        const int middle = C == white ? white_king_middle[k] : black_king_middle[k];
        const std::int8_t end = C == white ? white_king_end[k] : black_king_end[k];
        t[k] = {static_cast<std::int16_t>(middle), end, 0, 0};
        if ((k >> 3) != Side<C>::last_rank) {
            const unsigned files = (7u << (k & 7) >> 1) & 0xff;
            t[k] = {static_cast<std::int16_t>(middle - shield_gap * byte_bit_count[files]), end,
                    static_cast<U8>((k + Side<C>::forward) >> 3), static_cast<U8>(files)};
        }
    }
    return t;
}();
// g1: g1's 30 less three gaps, f2-h2; h1: two, g2 and h2; a king on h8 has no shield.
static_assert(king_terms<white>[6].middle == 30 - 3 * shield_gap && king_terms<white>[6].files == 0xe0 &&
              king_terms<white>[7].files == 0xc0 && king_terms<white>[63].files == 0 &&
              king_terms<black>[62].rank == 6 && king_terms<white>[27].end == 3);

// King of colour C on k (or no_king), without the castled-rook term: its endgame table, or its
// middlegame table less a gap for each square of its shield that holds no own pawn.
template <Colour C>
int king_placement(unsigned k, U64 own_pawns, bool endgame) {
    const King_terms& terms = king_terms<C>[k];
    if (endgame) return terms.end;
    return terms.middle + shield_gap * byte_bit_count[rank_byte(own_pawns, terms.rank) & terms.files];
}

// A middlegame king in front of its own unmoved-side rook. For each king square (and no_king),
// the files of the home-rank rooks it would stand in front of, so that the term is one test of
// the home rank's byte of the rooks.
template <Colour C>
constexpr std::array<U8, no_king + 1> rooks_beside_king = [] {
    constexpr unsigned home = Side<C>::home;
    constexpr U8 king_side_rooks = 1u << 6 | 1u << 7, queen_side_rooks = 1u << 0 | 1u << 1;
    std::array<U8, no_king + 1> t{};
    t[home + 5] = t[home + 6] = king_side_rooks;
    t[home + 1] = t[home + 2] = t[home + 3] = queen_side_rooks;
    return t;
}();

// The four square tables of each side's pawns side by side, one 16-bit lane each, so that one
// walk of the pawns sums all four: the endgame table, and the tables chosen by the own king's
// wing in the middlegame. Every entry is positive or 0 and eight pawns stay far below a lane's
// limit, so no lane carries into the next.
enum Pawn_lane : unsigned { end_lane, king_side_lane, queen_side_lane, centre_lane };
constexpr unsigned lane_bits = 16;

constexpr std::array<U64, 64> pawn_lanes(const Table& end, const Table& king_side, const Table& queen_side,
                                         const Table& centre) {
    std::array<U64, 64> t{};
    for (int s = 0; s < 64; ++s)
        t[s] = U64(U8(end[s])) << (lane_bits * end_lane) | U64(U8(king_side[s])) << (lane_bits * king_side_lane) |
               U64(U8(queen_side[s])) << (lane_bits * queen_side_lane) |
               U64(U8(centre[s])) << (lane_bits * centre_lane);
    return t;
}
constexpr auto white_pawn_lanes =
    pawn_lanes(white_pawn_end, white_pawn_king_side, white_pawn_queen_side, white_pawn_centre);
constexpr auto black_pawn_lanes =
    pawn_lanes(black_pawn_end, black_pawn_king_side, black_pawn_queen_side, black_pawn_centre);
static_assert([] {
    for (const Table* t : {&white_pawn_end, &white_pawn_king_side, &white_pawn_queen_side, &white_pawn_centre,
                           &black_pawn_end, &black_pawn_king_side, &black_pawn_queen_side, &black_pawn_centre})
        for (auto v : *t)
            if (v < 0 || 8 * v >= 1 << lane_bits) return false;
    return true;
}());
static_assert(white_pawn_lanes[19] == (U64{10} | U64{15} << 16 | U64{15} << 32 | U64{15} << 48)); // d3

// Which of a side's middlegame pawn tables counts, by its king's square (and no_king: white's
// then counts as on a1, black's as off both wings); the endgame table counts in the endgame.
constexpr Pawn_lane white_pawn_lane(unsigned k) {
    if (k == no_king) k = a1;
    if (k == g1 || k == h1) return king_side_lane;
    if (k == a1 || k == b1 || k == c1) return queen_side_lane;
    return centre_lane;
}

constexpr Pawn_lane black_pawn_lane(unsigned k) {
    if (k == g8 || k == h8) return king_side_lane;
    if (k == a8 || k == b8 || k == c8) return queen_side_lane;
    return centre_lane;
}

// The same as a table of each lane's shift.
template <Colour C>
constexpr std::array<U8, no_king + 1> middle_lane_shift = [] {
    std::array<U8, no_king + 1> t{};
    for (unsigned k = 0; k <= no_king; ++k)
        t[k] = static_cast<U8>(lane_bits * (C == white ? white_pawn_lane(k) : black_pawn_lane(k)));
    return t;
}();
static_assert(middle_lane_shift<white>[no_king] == lane_bits * queen_side_lane &&
              middle_lane_shift<black>[no_king] == lane_bits * centre_lane &&
              middle_lane_shift<black>[g8] == lane_bits * king_side_lane);

// The square table sum of colour C's pawns that counts, out of their lanes.
template <Colour C>
inline int pawn_squares(U64 lanes, unsigned k, bool endgame) {
    const unsigned shift = endgame ? lane_bits * end_lane : middle_lane_shift<C>[k];
    return static_cast<int>(static_cast<U32>(lanes >> shift) & ((1u << lane_bits) - 1));
}

// Each side's phase follows the opponent's material: bit 0 white in its endgame, bit 1 black.
constexpr unsigned white_endgame = 1, black_endgame = 2;

// The lanes of colour C's pawns summed over each byte of one rank, for the second to the
// seventh rank, where pawns stand, so that a refill adds six entries instead of walking the pawns.
template <Colour C>
constexpr std::array<std::array<U64, 256>, 6> rank_lanes = [] {
    const auto& lanes = C == white ? white_pawn_lanes : black_pawn_lanes;
    std::array<std::array<U64, 256>, 6> t{};
    for (unsigned rank = 1; rank < 7; ++rank)
        for (unsigned byte = 0; byte < 256; ++byte)
            for (unsigned file = 0; file < 8; ++file)
                if (byte & (1u << file)) t[rank - 1][byte] += lanes[8 * rank + file];
    return t;
}();
static_assert(rank_lanes<white>[1][0x18] == white_pawn_lanes[19] + white_pawn_lanes[20]); // d3, e3

// One side's pawns from its own view: their four square tables summed in lanes, and their
// open-file, neighbour and passed terms, in one walk.
struct Pawn_side {
    U64 squares;
    int score;
};

template <Colour C>
Pawn_side pawn_side(U64 own_pawns, U64 enemy_pawns) {
    const U64 blocked = enemy_pawns_ahead<C>(enemy_pawns);
    Pawn_side side{0, 0};
    const auto& by_rank = rank_lanes<C>;
    side.squares = by_rank[0][rank_byte(own_pawns, 1)] + by_rank[1][rank_byte(own_pawns, 2)] +
                   by_rank[2][rank_byte(own_pawns, 3)] + by_rank[3][rank_byte(own_pawns, 4)] +
                   by_rank[4][rank_byte(own_pawns, 5)] + by_rank[5][rank_byte(own_pawns, 6)];
    // A pawn with an enemy pawn ahead has no file terms.
    for_each_square_by_half(own_pawns & ~blocked, [&](unsigned s, auto half) VORUN_LAMBDA_INLINE {
        side.score += pawn_file_terms<C>[s << 3 | blocked_pattern<decltype(half)::value>(blocked, s)];
    });
    return side;
}

// A king move or a change of phase leaves the pawns as they were: below the entries of pawns,
// kings and phase, each slot of these keeps the last pawn structure hashed to it with its
// terms and the lanes of each side's square tables, matched exactly (a slot still zero holds
// the true values of no pawns, all 0).
struct Pawn_entry {
    U64 white_pawns;
    U64 black_pawns;
    U64 white_squares; // white_pawn_lanes summed over the white pawns
    U64 black_squares;
    int score;
};
constexpr unsigned pawn_entry_bits = 12;
Pawn_entry pawn_entries[1u << pawn_entry_bits];

constexpr U32 mix_white = 0x9e3779b1u, mix_black = 0x85ebca77u;

// The two pawn sets folded into one word each, the mixing the two tables share (the 32-bit
// build's structure table; the kings' bytes of its key meet the fifth and fourth ranks' pawns).
// Folds with one word turned measured more instructions on the bench.
inline U32 pawn_mix(U64 white_pawns, U64 black_pawns) {
    const U32 w = static_cast<U32>(white_pawns) ^ static_cast<U32>(white_pawns >> 32);
    const U32 d = static_cast<U32>(black_pawns) ^ static_cast<U32>(black_pawns >> 32);
    return w * mix_white + d * mix_black;
}

// Out of line: most structure refills find their pawns in the slot, and the pawn walks would
// otherwise take the registers of the refill. The pawn sets are read again from the record
// rather than passed, which the 32-bit build would do on the stack.
[[gnu::noinline]] void refill_pawn_entry(Pawn_entry& e) {
    const U64 white_pawns = bitboard.white_piece[pawn], black_pawns = bitboard.black_piece[pawn];
    const Pawn_side white_side = pawn_side<white>(white_pawns, black_pawns);
    const Pawn_side black_side = pawn_side<black>(black_pawns, white_pawns);
    e = {white_pawns, black_pawns, white_side.squares, black_side.squares,
         doubled_pawn_penalty * (doubled_files(black_pawns) - doubled_files(white_pawns)) + white_side.score -
             black_side.score};
}

// The entry of the record's pawn sets.
const Pawn_entry& pawn_entry(U64 white_pawns, U64 black_pawns) {
    Pawn_entry& e = pawn_entries[pawn_mix(white_pawns, black_pawns) >> (32 - pawn_entry_bits)];
    if (e.white_pawns != white_pawns || e.black_pawns != black_pawns) refill_pawn_entry(e);
    return e;
}

// Pawn and king terms but the castled-rook term: all of them depend only on the pawn sets, the
// king squares (no_king when there is none) and the two phases.
int structure_terms(U64 white_pawns, U64 black_pawns, unsigned white_king, unsigned black_king, unsigned phase) {
    const bool white_end = phase & white_endgame, black_end = phase & black_endgame;
    const Pawn_entry& pawns = pawn_entry(white_pawns, black_pawns);
    int score = pawns.score + pawn_squares<white>(pawns.white_squares, white_king, white_end) -
                pawn_squares<black>(pawns.black_squares, black_king, black_end);
    return score + king_placement<white>(white_king, white_pawns, white_end) -
           king_placement<black>(black_king, black_pawns, black_end);
}

// The search meets the same few pawn structures and king squares again and again: each slot
// keeps the last one hashed to it with its terms, matched exactly. Pawns never stand on the first
// or last rank, so the two bytes there of each pawn set hold something else. The white set keys
// the king squares and phase too: its first rank's byte holds white's key field (key_field
// below: the king's square, turned in the endgame), its last rank's black's. The black
// set holds the terms, a 16-bit score with its low byte on the last rank and its high byte on
// the first, so that one turn of the word brings it down. A slot still zero matches nothing, as
// both kings would be on a1. Sixteen bytes a slot, four to a cache line: the evaluation's
// busiest table takes half the second-level cache that 32-byte slots took.
struct alignas(16) Structure_entry {
    U64 key;
    U64 black_pawns_and_score;
};
constexpr unsigned structure_entry_bits = 14;
alignas(64) Structure_entry structure_entries[1u << structure_entry_bits];

constexpr unsigned black_field_shift = 56;
constexpr U64 pawn_ranks = 0x00ffffffffffff00ull;

// No structure score comes near the 16 bits of a slot: each side's eight pawns at their largest
// file and square terms, eight doubled files, and its king's largest term.
constexpr int structure_bound = [] {
    int file_terms = 0, squares = 0, king = 0;
    for (const auto* table : {&pawn_file_terms<white>, &pawn_file_terms<black>})
        for (int v : *table) file_terms = std::max(file_terms, v < 0 ? -v : v);
    for (const auto* table : {&white_pawn_lanes, &black_pawn_lanes})
        for (U64 lanes : *table)
            for (unsigned lane = 0; lane < 4; ++lane)
                squares = std::max(squares, static_cast<int>(lanes >> (lane_bits * lane) & 0xffff));
    for (const auto* table : {&king_terms<white>, &king_terms<black>})
        for (const King_terms& t : *table)
            king = std::max({king, -t.middle, t.middle + 3 * shield_gap, t.end < 0 ? -t.end : +t.end});
    return 2 * (8 * file_terms + 8 * squares + 8 * doubled_pawn_penalty + king);
}();
static_assert(structure_bound < 32768);

// The black pawns' word of a slot: the set with the score in its two free bytes.
inline U64 pawns_and_score(U64 black_pawns, int score) {
    const U64 bits = static_cast<std::uint16_t>(score);
    return black_pawns | bits >> 8 | bits << black_field_shift;
}
inline int entry_score(U64 black_pawns_and_score) {
    return static_cast<std::int16_t>(std::rotl(black_pawns_and_score, 8));
}

// A side's key field: its king square (no_king where there is none), with every bit turned in
// its endgame, when the opponent's material is at or below the endgame's. The turned byte, 191
// or more, is no square, so the field keeps both. Written as the comparison's borrow mask on the
// square's byte, so that both builds take a compare, a borrow and one operation with the byte
// in memory (fewer instructions than a bit of the mask added to the square).
inline unsigned key_field(U8 king_square, U16 opponent_material) {
    return (king_square ^ (0u - unsigned{opponent_material <= endgame_material})) & 0xff;
}
static_assert(no_king < 0x80);

// The castled-rook term's rook files for each side, by its key field: the home-rank rook files
// that the king stands in front of in the middlegame, none in its endgame, so that the term
// takes one byte of the key instead of the king square and the phase.
template <Colour C>
constexpr std::array<U8, 256> rooks_beside_field = [] {
    std::array<U8, 256> t{};
    for (unsigned field = 0; field <= no_king; ++field) t[field] = rooks_beside_king<C>[field];
    return t;
}();
static_assert(rooks_beside_field<white>[6] == 0xc0 && rooks_beside_field<white>[0xff ^ 6] == 0 &&
              rooks_beside_field<black>[58] == 0x03);

// The last rank's byte of a set, read alone from memory so that the set need not be loaded
// and shifted first (both builds are little-endian).
inline U8 last_rank_byte(const U64& set) {
    static_assert(std::endian::native == std::endian::little);
    return reinterpret_cast<const U8*>(&set)[sizeof set - 1];
}

// The entry's terms and the rest of the evaluation: the castled-rook terms, rook file reach and
// the kept minor piece sum, on top of the entry's score. The fields are the key's first and last
// bytes.
VORUN_INLINE int evaluate_from(int score, unsigned white_field, unsigned black_field) {
    const Bitboard& b = bitboard;
    if constexpr (wide_registers) {
        // A king beside its rook comes and goes from one line of the search to the next, and
        // GCC would branch on it here: counted as flags, the terms take no branch.
        const int white_beside = (static_cast<U8>(b.white_piece[rook]) & rooks_beside_field<white>[white_field]) != 0;
        const int black_beside = (last_rank_byte(b.black_piece[rook]) & rooks_beside_field<black>[black_field]) != 0;
        score += castled_rook_penalty * (black_beside - white_beside);
    } else {
        // Here GCC takes conditional moves, fewer instructions than the flags.
        if (static_cast<U8>(b.white_piece[rook]) & rooks_beside_field<white>[white_field])
            score -= castled_rook_penalty;
        if (last_rank_byte(b.black_piece[rook]) & rooks_beside_field<black>[black_field]) score += castled_rook_penalty;
    }
    for_each_square(b.white_piece[rook], [&](unsigned s) {
        score += file_reach_count(s, b.files_occupied, b.all_white_piece, b.white_name_from_coord);
    });
    for_each_square(b.black_piece[rook], [&](unsigned s) {
        score -= file_reach_count(s, b.files_occupied, b.all_black_piece, b.black_name_from_coord);
    });
    return score + b.minor_square_sum;
}

VORUN_INLINE unsigned white_field(const Bitboard& b) { return key_field(b.white_king_square, b.value_black_material); }
VORUN_INLINE unsigned black_field(const Bitboard& b) { return key_field(b.black_king_square, b.value_white_material); }

// A slot's key: the white pawns with each side's field.
VORUN_INLINE U64 structure_key(U64 white_pawns, unsigned white_field, unsigned black_field) {
    if constexpr (wide_registers) return white_pawns | white_field | U64{black_field} << black_field_shift;
    const U32 high = static_cast<U32>(white_pawns >> 32) | black_field << (black_field_shift - 32);
    return U64{high} << 32 | (static_cast<U32>(white_pawns) | white_field);
}
VORUN_INLINE U64 structure_key(const Bitboard& b) {
    return structure_key(b.white_piece[pawn], white_field(b), black_field(b));
}

// The slot of a key and the black pawns.
VORUN_INLINE Structure_entry& structure_slot(U64 key, U64 black_pawns) {
    std::size_t slot;
    if constexpr (wide_registers) {
        // One multiplication of the whole word mixes both pawn sets and the kings and phase; the
        // difference of the sets, whose borrows spread their common squares, missed less often on
        // the bench than a sum with one set turned.
        constexpr U64 mix = 0x9e3779b97f4a7c15ull;
        slot = static_cast<std::size_t>(((key - black_pawns) * mix) >> (64 - structure_entry_bits));
    } else {
        slot = pawn_mix(key, black_pawns) >> (32 - structure_entry_bits);
    }
    return structure_entries[slot];
}

// A probe that missed refills its slot and ends the evaluation here, out of line: most probes
// hit, and the pawn walks would otherwise take the registers and the stack of the probe. The
// key is formed again here rather than kept live across the probe's test. Everything but the
// key comes from the record, so that every index stays in range whatever the key holds.
VORUN_INLINE int refill_and_evaluate(Structure_entry& e) {
    const Bitboard& b = bitboard;
    const unsigned white_king = b.white_king_square, black_king = b.black_king_square;
    const bool white_end = b.value_black_material <= endgame_material;
    const bool black_end = b.value_white_material <= endgame_material;
    const int score = structure_terms(b.white_piece[pawn], b.black_piece[pawn], white_king, black_king,
                                      (white_end ? white_endgame : 0) | (black_end ? black_endgame : 0));
    const U64 key = structure_key(b);
    e = {key, pawns_and_score(b.black_piece[pawn], score)};
    return evaluate_from(entry_score(e.black_pawns_and_score), static_cast<U8>(key),
                         static_cast<unsigned>(key >> black_field_shift));
}

// The 32-bit build passes the slot it probed; the 64-bit one forms it again, which costs a miss
// less than keeping the slot's address across the probe costs each hit.
[[gnu::noinline]] int evaluate_with_refill(Structure_entry& e) { return refill_and_evaluate(e); }
[[gnu::noinline]] int evaluate_with_refill() {
    return refill_and_evaluate(structure_slot(structure_key(bitboard), bitboard.black_piece[pawn]));
}

} // namespace

int evaluate() {
    const Bitboard& b = bitboard;
    const unsigned white = white_field(b), black = black_field(b);
    const U64 key = structure_key(b.white_piece[pawn], white, black), black_pawns = b.black_piece[pawn];
    Structure_entry& e = structure_slot(key, black_pawns);
    if constexpr (wide_registers) {
        // The difference of the black words turned as the score is read: its low 16 bits are the
        // score when the pawns match, and the rest, the pawns' difference, is then 0. It is
        // tested together with the keys' difference: one branch, which only a miss takes.
        const U64 turned = std::rotl(e.black_pawns_and_score ^ black_pawns, 8);
        if ((e.key ^ key) | (turned >> 16)) return evaluate_with_refill();
        return evaluate_from(static_cast<std::int16_t>(turned), white, black);
    } else {
        // One test of the words' differences, instead of the compiler's vector compares.
        const U32 diff = (static_cast<U32>(e.key) ^ static_cast<U32>(key)) |
                         (static_cast<U32>(e.key >> 32) ^ static_cast<U32>(key >> 32)) |
                         ((static_cast<U32>(e.black_pawns_and_score) ^ static_cast<U32>(black_pawns)) &
                          static_cast<U32>(pawn_ranks)) |
                         ((static_cast<U32>(e.black_pawns_and_score >> 32) ^ static_cast<U32>(black_pawns >> 32)) &
                          static_cast<U32>(pawn_ranks >> 32));
        if (diff) return evaluate_with_refill(e);
        // Short of registers to keep the fields across the test, this build reads them back.
        return evaluate_from(entry_score(e.black_pawns_and_score), static_cast<U8>(e.key), last_rank_byte(e.key));
    }
}

} // namespace vorun
