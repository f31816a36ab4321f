// Completing a position record after setup.
#include "board/record.h"

#include "board/square_values.h"
#include "board/tables.h"
#include "board/zobrist.h"

namespace vorun {

U16 count_material(const U64* pieces) {
    int sum = 0;
    // Each round clears the lowest set bit, so a type's value is added once per piece and an empty
    // set adds nothing.
    for (int type = pawn; type <= queen; ++type)
        for (U64 set = pieces[type]; set; set &= set - 1) sum += piece_value[type];
    return static_cast<U16>(sum);
}

void complete_record(Bitboard& b) {
    // Captures and promotions only adjust these sums, so they must start from a full count.
    b.value_white_material = count_material(b.white_piece);
    b.value_black_material = count_material(b.black_piece);
    recount_evaluation_sums(b);
    compute_hash_key(zobrist);
}

} // namespace vorun
