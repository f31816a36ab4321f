// Sizing, clearing, probing and storing of the transposition table.
#include "hash/hash.h"

#include <cstdint>
#include <cstdlib>

#include "board/move.h"
#include "io/output.h"
#include "io/process.h"
#include "io/system.h"

namespace vorun {

// Holds the one global table, a zeroed heap array whose slot comes from the low bits of a key and
// whose match is checked against the key's upper 32 bits. Sizing frees the old array before
// allocating the next, so stored entries are lost. A probe needs a table and ends the process
// without one.
Hash hash;

namespace {

// The block the table's array lies in: the array itself, or a larger block it is aligned inside.
void* allocation = nullptr;

[[noreturn]] void fatal(const char* message) {
    Output_line().text(message).text("\n").send();
    end_process(1);
}

// Windows-1251 bytes of the two Russian messages.
constexpr char no_memory[] = "\xef\xe0\xec\xff\xf2\xe8 \xed\xe5\xf2 ";
constexpr char nothing_to_free[] = "\xee\xf1\xe2\xee\xe1\xee\xe6\xe4\xe0\xf2\xfc \xed\xe5\xf7\xe5\xe3\xee ";

} // namespace

void Hash::allocate(unsigned megabytes) {
    const std::size_t count = hash_entry_count(megabytes);
    const std::size_t bytes = count * sizeof(Hash_entry);
    hash_mask = count - 1;
    if (bytes < large_page_bytes) {
        allocation = std::calloc(count, sizeof(Hash_entry));
        if (allocation == nullptr) fatal(no_memory);
        p_hash_moves = static_cast<Hash_entry*>(allocation);
        return;
    }
    // A table of a large page or more starts on a large-page boundary and asks for large pages:
    // its probes land anywhere in it, and with small pages nearly every probe of a large table
    // also misses the address translation caches. The block is still zero-filled and touched
    // only where probed; the slack around it is never touched.
    allocation = std::calloc(bytes + large_page_bytes, 1);
    if (allocation == nullptr) fatal(no_memory);
    const std::uintptr_t start =
        (reinterpret_cast<std::uintptr_t>(allocation) + large_page_bytes - 1) & ~std::uintptr_t{large_page_bytes - 1};
    p_hash_moves = reinterpret_cast<Hash_entry*>(start);
    advise_large_pages(p_hash_moves, bytes);
}

void Hash::init_hash() {
    // Freeing null does nothing, so this also works before any table exists.
    free_hash();
    allocate(min_hash_megabytes);
}

void Hash::resize_hash(U16 megabytes) {
    if (p_hash_moves == nullptr) fatal(nothing_to_free);
    free_hash();
    unsigned size = megabytes;
    if (size > max_hash_megabytes) size = max_hash_megabytes;
    if (size < min_hash_megabytes) size = min_hash_megabytes;
    allocate(size);
}

void Hash::clear_hash() {
    if (p_hash_moves == nullptr) return;
    // Inclusive bound, because hash_mask is count - 1.
    for (U64 i = 0; i <= hash_mask; ++i) {
        p_hash_moves[i].move_lock = 0;
        p_hash_moves[i].score_lock = 0;
    }
}

void Hash::free_hash() {
    std::free(allocation);
    allocation = nullptr;
    p_hash_moves = nullptr;
}

void Hash::look_hash_move(U64 key, Move_list& list, U8& found) {
    if (p_hash_moves == nullptr) fatal("Hash::look_hash_move  p_hash_moves == NULL ");
    const Hash_entry& e = p_hash_moves[key & hash_mask];
    // On a mismatch, list and found stay untouched.
    if (e.move_lock == static_cast<U32>(key >> 32)) move_to_front(list, e.best_move, found);
}

void Hash::fail_without_table(const char* message) { fatal(message); }

} // namespace vorun
