// Perft: counts the leaves of the legal move tree with the engine's own generators, make,
// own-king test and unmake. --divide prints each root move's count; --check verifies at
// every node that the incremental key equals the full key, the material and evaluation sums
// equal a recount, and unmake restores the whole record.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <chrono>
#include <string>

#include "board/attacks.h"
#include "board/make_move.h"
#include "board/record.h"
#include "board/zobrist.h"
#include "movegen/generate.h"
#include "uci/position.h"

using namespace vorun;

namespace {

// One list per ply, so a deeper call fills its own slot and leaves the list its caller is still
// looping over intact.
Move_list lists[ply_slots];
bool checking = false;
unsigned long long faults = 0;

// Every fault is counted, but only the first 20 are printed. Squares split into file and rank: 12
// gives 'a' + 4 = e and 12 / 8 + 1 = 2, so e2.
void fault(const char* what, Move m) {
    ++faults;
    if (faults <= 20)
        std::printf("check failed: %s after %c%u%c%u (type %u)\n", what, 'a' + from(m) % 8, from(m) / 8 + 1,
                    'a' + to(m) % 8, to(m) / 8 + 1, move_type(m));
}

// Counting alone leaves the evaluation's sums to themselves; --check keeps and checks them.
template <Colour C, Eval_sums S>
unsigned long long perft(int depth, U8 ply, bool divide) {
    Bitboard& b = bitboard;
    Move_list& list = lists[ply];
    generate_captures<C>(list, b);
    generate_quiet<C>(list, b);
    unsigned long long total = 0;
    // Static storage keeps these records off the recursive call stack. Indexing by ply preserves
    // each snapshot until its own move is unmade.
    static Bitboard before[ply_slots];
    for (unsigned i = 0; i < list.count; ++i) {
        const U8 index = static_cast<U8>(i);
        const U64 key = b.hash_key;
        if (checking) copy_bitboard(before[ply], b);
        make_move<C, S>(b, index, ply, list.move);
        // The generators may leave C's own king attacked, so legality is decided only after the
        // move is made. A rejected move skips the key update and the count but is still unmade
        // below.
        if (king_in_check<C>(b) == 0) {
            update_hash_key_inlined<C>(zobrist, b, index, list.move, b.undo_state[ply]);
            if (checking) {
                // The full computation overwrites b.hash_key, so the incremental value has to be
                // saved first. The search then goes on from the full key, which keeps one mismatch
                // from being reported again in every descendant.
                const U64 incremental = b.hash_key;
                compute_hash_key(zobrist);
                if (incremental != b.hash_key) fault("incremental key differs from full key", list.move[i]);
                if (count_material(b.white_piece) != b.value_white_material ||
                    count_material(b.black_piece) != b.value_black_material)
                    fault("material sums differ from a recount", list.move[i]);
                if (!evaluation_sums_agree(b)) fault("evaluation sums differ from a recount", list.move[i]);
                if (b.all_piece != (b.all_white_piece | b.all_black_piece)) fault("all_piece out of step", list.move[i]);
            }
            // The last ply is made and tested like the others, so --check covers the leaves too.
            // Passing false limits the divide output to root moves.
            const unsigned long long n =
                depth <= 1 ? 1 : perft<opponent<C>, S>(depth - 1, static_cast<U8>(ply + 1), false);
            total += n;
            if (divide) {
                const Move m = list.move[i];
                std::printf("%c%u%c%u: %llu\n", 'a' + from(m) % 8, from(m) / 8 + 1, 'a' + to(m) % 8, to(m) / 8 + 1, n);
            }
        }
        unmake_move<C, S>(b, index, ply, list.move);
        // The saved key goes back before the comparison, because the snapshot was taken with that
        // key in place.
        b.hash_key = key;
        if (checking && !same_record(before[ply], b)) fault("unmake did not restore the record", list.move[i]);
    }
    return total;
}

[[noreturn]] void usage() {
    std::fprintf(stderr, "usage: vorun-perft [--divide] [--check] DEPTH [FEN]\n");
    std::exit(2);
}

} // namespace

int main(int argc, char** argv) {
    bool divide = false;
    int depth = -1;
    std::string fen;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--divide") == 0) divide = true;
        else if (std::strcmp(argv[i], "--check") == 0) checking = true;
        else if (depth < 0) depth = std::atoi(argv[i]);
        else fen += (fen.empty() ? "" : " ") + std::string(argv[i]);
    }
    // A depth that is missing or not a number ends here, since atoi turns plain text into 0.
    if (depth < 1 || depth > 20) usage();
    init_keys();
    const std::string line = fen.empty() ? std::string("position startpos") : "position fen " + fen;
    clear_bitboard(bitboard);
    position_command(line);
    complete_record(bitboard);

    const auto start = std::chrono::steady_clock::now();
    // Side to move and checking mode become template arguments once, here; the recursion then
    // alternates colours by itself. Checking needs Eval_sums::kept, as the recount is compared
    // with those sums.
    const unsigned long long leaves =
        checking ? (bitboard.colour_move == white ? perft<white, Eval_sums::kept>(depth, 0, divide)
                                                  : perft<black, Eval_sums::kept>(depth, 0, divide))
                 : (bitboard.colour_move == white ? perft<white, Eval_sums::left>(depth, 0, divide)
                                                  : perft<black, Eval_sums::left>(depth, 0, divide));
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // Timing goes to stderr, so stdout holds only repeatable results and ends with the total.
    std::fprintf(stderr, "time %.3f s, %.0f leaves/s\n", seconds, seconds > 0 ? static_cast<double>(leaves) / seconds : 0.0);
    if (checking) std::printf("check: %llu faults\n", faults);
    std::printf("%llu\n", leaves);
    return checking && faults ? 1 : 0;
}
