// The pseudo-random sequence behind the piece keys: the GNU C library's rand() as it runs
// without a seed, reproduced here so that every platform draws the same keys (Windows' rand()
// has another generator and RAND_MAX 32767), and with them the same table indexing and tree.
#pragma once

#include <cstdint>

namespace vorun {

// The additive feedback generator of glibc's default state (degree 31, separation 3), seeded
// with 1 as an unseeded program is. Draws are non-negative 31-bit values.
class Glibc_random {
public:
    constexpr Glibc_random() {
        std::int32_t seeds[degree];
        seeds[0] = 1;
        for (int i = 1; i < degree; ++i) {
            // 16807 * previous mod (2^31 - 1), by Schrage's method so nothing overflows 32 bits.
            const std::int32_t high = seeds[i - 1] / 127773;
            const std::int32_t low = seeds[i - 1] % 127773;
            std::int32_t word = 16807 * low - 2836 * high;
            if (word < 0) word += 2147483647;
            seeds[i] = word;
        }
        for (int i = 0; i < degree; ++i) state_[i] = static_cast<std::uint32_t>(seeds[i]);
        // The seeding routine then discards ten rounds of the table's own output.
        for (int i = 0; i < discarded_draws; ++i) next();
    }

    constexpr int next() {
        const std::uint32_t word = state_[front_] + state_[rear_];
        state_[front_] = word;
        front_ = (front_ + 1) % degree;
        rear_ = (rear_ + 1) % degree;
        return static_cast<int>(word >> 1);
    }

private:
    static constexpr int degree = 31;
    static constexpr int separation = 3;
    static constexpr int discarded_draws = 10 * degree;

    std::uint32_t state_[degree]{};
    int front_ = separation;
    int rear_ = 0;
};

// The first draws of an unseeded glibc rand().
static_assert(Glibc_random().next() == 1804289383);
static_assert([] {
    Glibc_random r;
    r.next();
    return r.next();
}() == 846930886);

} // namespace vorun
