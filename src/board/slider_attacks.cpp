// The slider attack table, built once when the program starts: built at compile time it would
// take the compiler more than its default evaluation budget, and seconds per build.
#include "board/slider_attacks.h"

namespace vorun {

namespace {

// The attack set by the rule: each ray up to and including its nearest occupied square.
U64 along(const std::array<U64, 64>& ray, Scan scan, unsigned s, U64 occupied) {
    const U64 blockers = ray[s] & occupied;
    if (!blockers) return ray[s];
    const unsigned b = scan == Scan::forward ? static_cast<unsigned>(std::countr_zero(blockers))
                                             : 63u - static_cast<unsigned>(std::countl_zero(blockers));
    return ray[s] ^ ray[b];
}

U64 bishop_rule(unsigned s, U64 occupied) {
    return along(ray_north_east, Scan::forward, s, occupied) | along(ray_north_west, Scan::forward, s, occupied) |
           along(ray_south_west, Scan::reverse, s, occupied) | along(ray_south_east, Scan::reverse, s, occupied);
}

// One part of a rook's lines (its file or its rank) with one occupancy of it: the attack set
// along that part, and the part's share of each product that selects the slot.
struct Line_part {
    U64 reach;
    U64 product;   // occupancy * multiplier, 64-bit build
    U32 low, high; // the words' products, 32-bit build
};

[[maybe_unused]] void set_products(Line_part& part, U64 seen, U64 multiplier) { part.product = seen * multiplier; }
[[maybe_unused]] void set_products(Line_part& part, U64 seen, slider_detail::Word_multipliers m) {
    part.low = static_cast<U32>(seen) * m.low;
    part.high = static_cast<U32>(seen >> 32) * m.high;
}

// Every occupancy of `part` (squares of one line), lowest set first; returns how many.
unsigned line_parts(const slider_detail::Slot_rule& r, U64 part, const std::array<U64, 64>& up, Scan up_scan,
                    const std::array<U64, 64>& down, Scan down_scan, unsigned s, std::array<Line_part, 64>& out) {
    unsigned n = 0;
    U64 seen = 0;
    do {
        out[n] = {along(up, up_scan, s, seen) | along(down, down_scan, s, seen), 0, 0, 0};
        set_products(out[n++], seen, r.multiplier);
        seen = (seen - part) & part;
    } while (seen && n < out.size());
    return n;
}

} // namespace

// Writes every occupancy of every square's lines to its slot. A rook's file and rank block
// apart: its attack set is the file part's joined with the rank part's, and the products that
// select the slot are sums of the two parts' products (their squares are disjoint), so each
// part is worked out once instead of once per slot.
Slider_table::Slider_table() : sets{} {
    using namespace slider_detail;
    std::array<Line_part, 64> file_parts{}, rank_parts{};
    for (unsigned s = 0; s < 64; ++s) {
        const Slot_rule& r = rook_rules[s];
        const U64 file = r.lines & (ray_north[s] | ray_south[s]);
        const unsigned files = line_parts(r, file, ray_north, Scan::forward, ray_south, Scan::reverse, s, file_parts);
        const unsigned ranks =
            line_parts(r, r.lines & ~file, ray_east, Scan::forward, ray_west, Scan::reverse, s, rank_parts);
        U64* first = sets + (r.first - sets);
        for (unsigned i = 0; i < files; ++i)
            for (unsigned j = 0; j < ranks; ++j) {
                const Line_part &f = file_parts[i], &k = rank_parts[j];
                const unsigned offset = wide_registers
                                            ? static_cast<unsigned>((f.product + k.product) >> r.shift)
                                            : static_cast<unsigned>(((f.low + k.low) ^ (f.high + k.high)) >> r.shift);
                first[offset] = f.reach | k.reach;
            }
    }
    for (unsigned s = 0; s < 64; ++s) {
        const Slot_rule& r = bishop_rules[s];
        U64 seen = 0;
        do {
            sets[(r.first - sets) + slot_offset(r, seen)] = bishop_rule(s, seen);
            seen = (seen - r.lines) & r.lines;
        } while (seen);
    }
}

const Slider_table slider_table;

} // namespace vorun
