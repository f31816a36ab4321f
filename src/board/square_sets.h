// Bit scans, set walks and ray walks shared by the generators, the attack test and the
// evaluation. The 32-bit build has no 64-bit registers: it scans and walks a set as its two
// 32-bit words (ranks 1-4 and ranks 5-8), and where a ray never leaves the word of its square it
// tests and scans that word alone.
#pragma once

#include <array>
#include <bit>
#include <cstring>
#include <type_traits>

#include "board/bitboard.h"
#include "board/tables.h"

namespace vorun {

// The walks below take the caller's loop body as a lambda; left to itself the compiler would
// call some of them out of line, and a call costs more than the walk.
#define VORUN_INLINE [[gnu::always_inline]] inline
#define VORUN_LAMBDA_INLINE __attribute__((always_inline))

// The lowest set bit of a word that is not 0. GCC writes countr_zero of a 32-bit word as a
// tzcnt behind an xor that clears its destination; one bsf does, for a word that is not 0.
inline unsigned lowest_bit(U32 word) {
#if defined(__GNUC__) && (defined(__i386__) || defined(__x86_64__))
    unsigned bit;
    asm("bsf %1, %0" : "=r"(bit) : "rm"(word) : "cc");
    return bit;
#else
    return static_cast<unsigned>(std::countr_zero(word));
#endif
}

// The lowest square of a set that is not empty. The square's range is stated for the compiler,
// which then drops later tests and widenings of the square (in the 32-bit build's bsf that cost
// more than it saved). The 32-bit build scans its words; its high word keeps countr_zero, whose
// known range lets the compiler drop later tests of the square.
inline unsigned bit_scan_forward(U64 set) {
#if defined(__GNUC__) && defined(__x86_64__)
    U64 bit;
    asm("bsf %1, %0" : "=r"(bit) : "rm"(set) : "cc");
    if (bit > 63) __builtin_unreachable();
    return static_cast<unsigned>(bit);
#else
    if constexpr (wide_registers) return static_cast<unsigned>(std::countr_zero(set));
    const U32 low = static_cast<U32>(set);
    return low ? lowest_bit(low) : 32u + static_cast<unsigned>(std::countr_zero(static_cast<U32>(set >> 32)));
#endif
}

// The number of squares in the set. Without a population-count instruction in the target the
// library's popcount is a call of some thirty instructions; this sums bit fields in place.
inline unsigned count_squares(U64 set) {
    if constexpr (wide_registers) {
        set -= (set >> 1) & 0x5555555555555555ull;
        set = (set & 0x3333333333333333ull) + ((set >> 2) & 0x3333333333333333ull);
        set = (set + (set >> 4)) & 0x0f0f0f0f0f0f0f0full;
        return static_cast<unsigned>((set * 0x0101010101010101ull) >> 56);
    }
    U32 low = static_cast<U32>(set), high = static_cast<U32>(set >> 32);
    low -= (low >> 1) & 0x55555555u;
    high -= (high >> 1) & 0x55555555u;
    low = (low & 0x33333333u) + ((low >> 2) & 0x33333333u);
    high = (high & 0x33333333u) + ((high >> 2) & 0x33333333u);
    const U32 bytes = ((low + (low >> 4)) & 0x0f0f0f0fu) + ((high + (high >> 4)) & 0x0f0f0f0fu);
    return (bytes * 0x01010101u) >> 24;
}

// On 32-bit words the highest bit is written 31 ^ countl_zero, not 31 - countl_zero (the same
// for a word that is not 0): the compiler takes the first for the scan instruction's own result,
// while the second often cost three more instructions.
inline unsigned bit_scan_reverse(U64 set) {
    if constexpr (wide_registers) return 63u - static_cast<unsigned>(std::countl_zero(set));
    const U32 high = static_cast<U32>(set >> 32);
    if (high) return 63u ^ static_cast<unsigned>(std::countl_zero(high));
    return 31u ^ static_cast<unsigned>(std::countl_zero(static_cast<U32>(set)));
}

// Which word of a set a square lies in: ranks 1-4, ranks 5-8, or not known (the 64-bit build,
// which never splits a set).
enum class Half { low, high, any };
template <Half H> using Half_tag = std::integral_constant<Half, H>;

// The word of the set that half H names.
template <Half H>
constexpr U32 half_word(U64 set) {
    return static_cast<U32>(H == Half::high ? set >> 32 : set);
}

// Calls visit(square, half) for each square of the set, lowest first; half is the Half_tag of
// the square's word.
template <class Visit>
VORUN_INLINE void for_each_square_by_half(U64 set, Visit&& visit) {
    if constexpr (wide_registers) {
        for (; set; set &= set - 1) visit(bit_scan_forward(set), Half_tag<Half::any>{});
    } else {
        for (U32 low = static_cast<U32>(set); low; low &= low - 1) visit(lowest_bit(low), Half_tag<Half::low>{});
        for (U32 high = static_cast<U32>(set >> 32); high; high &= high - 1)
            visit(32u + lowest_bit(high), Half_tag<Half::high>{});
    }
}

namespace reach_detail {

// The word holding every square within the ranks rank+lo..rank+hi.
constexpr Half reach_of_rank(int rank, int lo, int hi) {
    if (rank + hi <= 3) return Half::low;
    if (rank + lo >= 4) return Half::high;
    return Half::any;
}

// The ranks of word w (0 low, 1 high) from which the reach is h.
constexpr U32 ranks_reaching(int w, Half h, int lo, int hi) {
    U32 mask = 0;
    for (int r = 0; r < 4; ++r)
        if (reach_of_rank(4 * w + r, lo, hi) == h) mask |= U32{0xff} << (8 * r);
    return mask;
}

template <unsigned Base, Half Reach, int Lo, int Hi, class Visit>
VORUN_INLINE void walk_reaching(U32 word, Visit& visit) {
    constexpr U32 mask = ranks_reaching(Base / 32, Reach, Lo, Hi);
    if constexpr (mask != 0)
        for (U32 part = word & mask; part; part &= part - 1) visit(Base + lowest_bit(part), Half_tag<Reach>{});
}

} // namespace reach_detail

// Calls visit(square, reach) for each square of the set, lowest first, for a piece whose moves
// land Lo..Hi ranks away: reach is the Half_tag of the word holding all of them, so that the
// 32-bit build reads one word of the target set where it can. Half::any where they may lie in
// both words, and always in the 64-bit build.
template <int Lo, int Hi, class Visit>
VORUN_INLINE void for_each_square_by_reach(U64 set, Visit&& visit) {
    using namespace reach_detail;
    if constexpr (wide_registers) {
        for (; set; set &= set - 1) visit(bit_scan_forward(set), Half_tag<Half::any>{});
    } else {
        // Within a word the reach moves from low to both to high as the rank grows, so the
        // squares stay in ascending order.
        const U32 low = static_cast<U32>(set), high = static_cast<U32>(set >> 32);
        walk_reaching<0, Half::low, Lo, Hi>(low, visit);
        walk_reaching<0, Half::any, Lo, Hi>(low, visit);
        walk_reaching<0, Half::high, Lo, Hi>(low, visit);
        walk_reaching<32, Half::low, Lo, Hi>(high, visit);
        walk_reaching<32, Half::any, Lo, Hi>(high, visit);
        walk_reaching<32, Half::high, Lo, Hi>(high, visit);
    }
}

// Calls visit(s, reach) once, with the reach of for_each_square_by_reach.
template <int Lo, int Hi, class Visit>
VORUN_INLINE void with_reach(unsigned s, Visit&& visit) {
    if constexpr (wide_registers) {
        visit(s, Half_tag<Half::any>{});
    } else {
        if (s < 8u * (4 - Hi)) visit(s, Half_tag<Half::low>{});
        else if (s >= 8u * (4 - Lo)) visit(s, Half_tag<Half::high>{});
        else visit(s, Half_tag<Half::any>{});
    }
}

// Is the square, which lies in word H, in the set?
template <Half H>
VORUN_INLINE bool holds_in(U64 set, unsigned square) {
    if constexpr (H == Half::any) {
        if constexpr (wide_registers) return (set >> square) & 1;
        return (set & square_bit[square]) != 0;
    }
    return (half_word<H>(set) >> (square & 31)) & 1;
}

// Whether a set kept in memory holds the square: the 32-bit build loads only the word of the
// square, not the pair.
VORUN_INLINE bool stored_set_holds(const U64& set, unsigned square) {
    if constexpr (wide_registers) return (set >> square) & 1;
    U32 word;
    std::memcpy(&word, reinterpret_cast<const unsigned char*>(&set) + 4 * (square >> 5), sizeof word);
    return (word >> (square & 31)) & 1;
}

// Word H (not Half::any) of a set kept in memory, read where it is used: the 32-bit build then
// keeps no copy of the set in a register or on the stack between uses.
template <Half H>
VORUN_INLINE U32 stored_word(const U64& set) {
    static_assert(H != Half::any);
    U32 word;
    std::memcpy(&word, reinterpret_cast<const unsigned char*>(&set) + (H == Half::high ? 4 : 0), sizeof word);
    return word;
}

// a & b, for sets that can meet only in word H: the other word is known to be empty.
template <Half H>
VORUN_INLINE U64 meet_in(U64 a, U64 b) {
    if constexpr (H == Half::low) return static_cast<U32>(a) & static_cast<U32>(b);
    if constexpr (H == Half::high) return U64{static_cast<U32>(a >> 32) & static_cast<U32>(b >> 32)} << 32;
    return a & b;
}

// Calls visit(square) for each square of the set, lowest first. Written out, not as a call of
// for_each_square_by_half: the extra lambda made the compiler inline less around its callers.
template <class Visit>
inline void for_each_square(U64 set, Visit&& visit) {
    if constexpr (wide_registers) {
        for (; set; set &= set - 1) visit(bit_scan_forward(set));
    } else {
        for (U32 low = static_cast<U32>(set); low; low &= low - 1) visit(lowest_bit(low));
        for (U32 high = static_cast<U32>(set >> 32); high; high &= high - 1) visit(32u + lowest_bit(high));
    }
}

// A ray direction: its table, and the scan that finds the square nearest the ray's origin
// (forward for directions towards higher squares).
template <const std::array<U64, 64>& Table, Scan S>
struct Ray {
    static constexpr const std::array<U64, 64>& table = Table;
    static constexpr Scan scan = S;
};
using North = Ray<ray_north, Scan::forward>;
using West = Ray<ray_west, Scan::reverse>;
using South = Ray<ray_south, Scan::reverse>;
using East = Ray<ray_east, Scan::forward>;
using North_east = Ray<ray_north_east, Scan::forward>;
using North_west = Ray<ray_north_west, Scan::forward>;
using South_west = Ray<ray_south_west, Scan::reverse>;
using South_east = Ray<ray_south_east, Scan::reverse>;

namespace ray_detail {

constexpr U64 low_word = 0xffffffffull;

// Does the ray from every square of half h stay in that half?
constexpr bool stays_in_half(const std::array<U64, 64>& table, Half h) {
    if (h == Half::any) return false;
    const unsigned first = h == Half::low ? 0 : 32;
    const U64 other_half = h == Half::low ? ~low_word : low_word;
    for (unsigned s = first; s < first + 32; ++s)
        if (table[s] & other_half) return false;
    return true;
}

static_assert(stays_in_half(ray_east, Half::low) && stays_in_half(ray_west, Half::high));
static_assert(stays_in_half(ray_north, Half::high) && !stays_in_half(ray_north, Half::low));
static_assert(stays_in_half(ray_south_west, Half::low) && !stays_in_half(ray_south_west, Half::high));

} // namespace ray_detail

// The ray R from a square of half H. Where the ray stays in that half, every operation reads
// one word of each set; elsewhere the whole sets.
template <class R, Half H>
struct Ray_from {
    static constexpr bool one_word = ray_detail::stays_in_half(R::table, H);
    static constexpr unsigned word_base = H == Half::high ? 32 : 0;

    // The square nearest the ray's origin in a word of the ray's squares.
    VORUN_INLINE static unsigned scan(U32 word) {
        return R::scan == Scan::forward ? lowest_bit(word) : 31u ^ static_cast<unsigned>(std::countl_zero(word));
    }

    // Does the ray from s meet the set?
    VORUN_INLINE static bool meets(unsigned s, U64 set) {
        if constexpr (one_word) return (half_word<H>(R::table[s]) & half_word<H>(set)) != 0;
        return (R::table[s] & set) != 0;
    }

    // The square of the set nearest s on the ray; the ray must meet the set.
    VORUN_INLINE static unsigned nearest(unsigned s, U64 set) {
        if constexpr (one_word) {
            const U32 met = half_word<H>(R::table[s]) & half_word<H>(set);
            return word_base +
                   (R::scan == Scan::forward ? lowest_bit(met) : 31u ^ static_cast<unsigned>(std::countl_zero(met)));
        }
        const U64 met = R::table[s] & set;
        return R::scan == Scan::forward ? bit_scan_forward(met) : bit_scan_reverse(met);
    }

    // Is a square of the ray in the set?
    VORUN_INLINE static bool holds(U64 set, unsigned square) {
        return holds_in<one_word ? H : Half::any>(set, square);
    }

    // Calls visit(t) when t, the square of `occupied` nearest s on the ray, is in `targets`. A
    // ray that runs on into the other word is read near word first, with no test of the whole
    // ray for targets before: a blocker in the near word ends it at one-word steps. The sets
    // are taken where they are kept: the 32-bit build reads each word at its use, so that sets
    // kept in the record hold no register between uses.
    template <class Visit>
    VORUN_INLINE static void on_nearest_if_in(unsigned s, const U64& occupied, const U64& targets, Visit&& visit) {
        if constexpr (H == Half::any) {
            if (!meets(s, targets)) return;
            const unsigned t = nearest(s, occupied);
            if (holds(targets, t)) visit(t);
        } else {
            constexpr Half far = H == Half::low ? Half::high : Half::low;
            constexpr unsigned far_base = 32 - word_base;
            const U32 near_ray = half_word<H>(R::table[s]);
            if constexpr (one_word) {
                if (!(near_ray & stored_word<H>(targets))) return;
                const unsigned b = scan(near_ray & stored_word<H>(occupied));
                if ((stored_word<H>(targets) >> b) & 1) visit(word_base + b);
            } else if (const U32 near_blockers = near_ray & stored_word<H>(occupied)) {
                const unsigned b = scan(near_blockers);
                if ((stored_word<H>(targets) >> b) & 1) visit(word_base + b);
            } else if (const U32 far_blockers = half_word<far>(R::table[s]) & stored_word<far>(occupied)) {
                const unsigned b = scan(far_blockers);
                if ((stored_word<far>(targets) >> b) & 1) visit(far_base + b);
            }
        }
    }

    // Calls visit(square) for each square of the set on the ray from s, lowest first.
    template <class Visit>
    VORUN_INLINE static void for_each_on_ray(unsigned s, U64 set, Visit&& visit) {
        if constexpr (one_word) {
            for (U32 run = half_word<H>(R::table[s]) & half_word<H>(set); run; run &= run - 1)
                visit(word_base + lowest_bit(run));
        } else {
            for_each_square(R::table[s] & set, visit);
        }
    }

    // Calls visit(square) for each square of the ray from s before its nearest occupied
    // square (all of the ray when it is clear), lowest first.
    template <class Visit>
    VORUN_INLINE static void for_each_free_square(unsigned s, U64 occupied, Visit&& visit) {
        if constexpr (one_word) {
            U32 run = half_word<H>(R::table[s]);
            if (const U32 blockers = run & half_word<H>(occupied)) {
                const unsigned b = scan(blockers);
                run ^= half_word<H>(R::table[word_base + b]) ^ (U32{1} << b);
            }
            for (; run; run &= run - 1) visit(word_base + lowest_bit(run));
        } else if constexpr (H != Half::any) {
            // The ray runs from its square's word into the other: a blocker in the near word
            // ends it there, else the far word is walked up to its own blocker.
            constexpr Half far = H == Half::low ? Half::high : Half::low;
            constexpr unsigned far_base = 32 - word_base;
            U32 near_run = half_word<H>(R::table[s]), far_run = 0;
            if (const U32 blockers = near_run & half_word<H>(occupied)) {
                const unsigned b = scan(blockers);
                near_run ^= half_word<H>(R::table[word_base + b]) ^ (U32{1} << b);
            } else {
                far_run = half_word<far>(R::table[s]);
                if (const U32 far_blockers = far_run & half_word<far>(occupied)) {
                    const unsigned b = scan(far_blockers);
                    far_run ^= half_word<far>(R::table[far_base + b]) ^ (U32{1} << b);
                }
            }
            U32 low = H == Half::low ? near_run : far_run, high = H == Half::low ? far_run : near_run;
            for (; low; low &= low - 1) visit(lowest_bit(low));
            for (; high; high &= high - 1) visit(32u + lowest_bit(high));
        } else {
            U64 run = R::table[s];
            if (run & occupied) {
                const unsigned b = nearest(s, occupied);
                run ^= R::table[b] ^ square_bit[b];
            }
            for_each_square(run, visit);
        }
    }
};

} // namespace vorun
