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

U64 rook_rule(unsigned s, U64 occupied) {
    return along(ray_north, Scan::forward, s, occupied) | along(ray_west, Scan::reverse, s, occupied) |
           along(ray_south, Scan::reverse, s, occupied) | along(ray_east, Scan::forward, s, occupied);
}

U64 bishop_rule(unsigned s, U64 occupied) {
    return along(ray_north_east, Scan::forward, s, occupied) | along(ray_north_west, Scan::forward, s, occupied) |
           along(ray_south_west, Scan::reverse, s, occupied) | along(ray_south_east, Scan::reverse, s, occupied);
}

} // namespace

// Writes every occupancy of every square's lines to its slot.
Slider_table::Slider_table() : sets{} {
    using namespace slider_detail;
    for (unsigned s = 0; s < 64; ++s)
        for (bool rook : {true, false}) {
            const Slot_rule& r = rook ? rook_rules[s] : bishop_rules[s];
            U64 seen = 0;
            do {
                sets[(r.first - sets) + slot_offset(r, seen)] = rook ? rook_rule(s, seen) : bishop_rule(s, seen);
                seen = (seen - r.lines) & r.lines;
            } while (seen);
        }
}

const Slider_table slider_table;

} // namespace vorun
