// Game history and the repetition test: a position repeats when it stood 4, 6, 8 ... plies
// earlier, in the game before the root (shallow plies) or on the search path (deeper ones).
#pragma once

#include "board/zobrist.h"

namespace vorun {

// Fills every game slot with its own index, which no real key is expected to equal.
inline void clear_game_keys() {
    for (int i = 0; i < game_key_slots; ++i) zobrist.game_key[i] = static_cast<U64>(i);
}

inline void store_game_key(U64 key, U16 index) {
    zobrist.game_key[index] = key;
    zobrist.game_key_count = index;
}

inline int is_repetition(U8 ply) {
    const U64 key = zobrist.path_key[ply];
    if (ply <= 3) {
        const int n = zobrist.game_key_count + ply;
        for (int i = 4; n - i >= 0; i += 2)
            if (zobrist.game_key[n - i] == key) return 1;
        return 0;
    }
    for (int i = 4; ply - i >= 0; i += 2)
        if (zobrist.path_key[ply - i] == key) return 1;
    return 0;
}

} // namespace vorun
