// The named check-extension routines; the tests themselves are inline in the header.
#include "board/attacks.h"

namespace vorun {

void black_check_extension(U8 depth, U8& extended_depth, U8& in_check) {
    check_extension<black>(depth, extended_depth, in_check, bitboard);
}

void white_check_extension(U8 depth, U8& extended_depth, U8& in_check, const Bitboard& b) {
    check_extension<white>(depth, extended_depth, in_check, b);
}

} // namespace vorun
