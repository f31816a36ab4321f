// Counts every heap allocation of the process and checks that a go command makes none: the
// table is allocated by "uci", and a search works in fixed storage only.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdlib>
#include <new>
#include <string>

#include "support/stdout_capture.h"
#include "support/waiting_input.h"
#include "uci/command_loop.h"
#include "io/input.h"

namespace {

long allocations = 0;

void* counted(std::size_t size) {
    ++allocations;
    if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
    throw std::bad_alloc();
}

} // namespace

void* operator new(std::size_t size) { return counted(size); }
void* operator new[](std::size_t size) { return counted(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    ++allocations;
    return std::malloc(size == 0 ? 1 : size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    ++allocations;
    return std::malloc(size == 0 ? 1 : size);
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

// The C library's allocator too, unless AddressSanitizer has already taken it over.
#if !defined(__SANITIZE_ADDRESS__)
extern "C" {
void* __libc_malloc(std::size_t);
void* __libc_calloc(std::size_t, std::size_t);
void* __libc_realloc(void*, std::size_t);
void* __libc_memalign(std::size_t, std::size_t);

void* malloc(std::size_t size) {
    ++allocations;
    return __libc_malloc(size);
}
void* calloc(std::size_t count, std::size_t size) {
    ++allocations;
    return __libc_calloc(count, size);
}
void* realloc(void* p, std::size_t size) {
    ++allocations;
    return __libc_realloc(p, size);
}
void* memalign(std::size_t alignment, std::size_t size) {
    ++allocations;
    return __libc_memalign(alignment, size);
}
void* aligned_alloc(std::size_t alignment, std::size_t size) {
    ++allocations;
    return __libc_memalign(alignment, size);
}
int posix_memalign(void** out, std::size_t alignment, std::size_t size) {
    ++allocations;
    *out = __libc_memalign(alignment, size);
    return *out == nullptr ? 12 /* ENOMEM */ : 0;
}
}
#endif

namespace {

// Standard input becomes a pipe holding `waiting` (then closed), standard output is caught and
// dropped; both come back when the object goes. Both are set up before any count is taken.
struct Engine_streams {
    explicit Engine_streams(const std::string& waiting) : input(waiting) {}
    vorun_test::Stdout_capture output;
    vorun_test::Waiting_input input;
};

TEST(NoAllocation, GoCommandAllocatesNothing) {
    const struct {
        const char* position;
        const char* go;
    } cases[] = {
        {"position startpos", "go depth 6"},
        {"position startpos moves e2e4 c7c5 e4e5 d7d5", "go depth 6"},
        {"position fen 8/1P6/8/8/8/8/6p1/k6K b - - 0 1", "go depth 6"},
        {"position fen 7k/8/8/8/8/8/5q2/7K w - - 0 1", "go depth 6"}, // stalemate
        {"position startpos", "go depth 0"},
        {"position startpos", "go btime 60000"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.position) + " / " + c.go);
        long during = -1;
        {
            Engine_streams streams("");
            vorun::run_command("uci");
            vorun::run_command(c.position);
            const long before = allocations;
            vorun::run_command(c.go);
            during = allocations - before;
        }
        EXPECT_EQ(during, 0);
    }
}

TEST(NoAllocation, PollingDuringTheSearchAllocatesNothing) {
    long during = -1;
    bool line_left = true;
    {
        // Deep enough for several polls: the waiting line is read and dropped by the search.
        Engine_streams streams("isready\n");
        vorun::run_command("uci");
        vorun::run_command("position fen r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1");
        const long before = allocations;
        vorun::run_command("go depth 9");
        during = allocations - before;
        static char line[vorun::line_buffer_size];
        line_left = vorun::read_line(line);
    }
    EXPECT_FALSE(line_left) << "the search never polled its input";
    EXPECT_EQ(during, 0);
}

} // namespace
