// The operating system's part on Linux and other POSIX systems: descriptors 0 and 1, select,
// the process's processor clock.
#include "io/system.h"

#include <cerrno>
#include <ctime>
#include <fcntl.h>
#include <poll.h>
#include <sys/mman.h>
#include <sys/select.h>
#include <unistd.h>

namespace vorun {

namespace {

constexpr int standard_input = 0;
constexpr int standard_output = 1;
constexpr const char* search_log_name = "_TEST_DEEPENING.txt";
int search_log = -1;

// Waits until the descriptor is ready for `events`; an interruption counts as ready, since the
// caller retries. False when the wait itself failed.
bool wait_ready(int descriptor, short events) {
    pollfd ready{descriptor, events, 0};
    return ::poll(&ready, 1, -1) >= 0 || errno == EINTR;
}

} // namespace

std::ptrdiff_t read_input(char* into, std::size_t room, bool wait) {
    for (;;) {
        const ssize_t n = ::read(standard_input, into, room);
        if (n > 0) return n;
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            // A host may hand over a non-blocking input: wait for it here instead of failing.
            if (!wait) return static_cast<std::ptrdiff_t>(Read_result::nothing);
            if (wait_ready(standard_input, POLLIN)) continue;
        }
        return static_cast<std::ptrdiff_t>(Read_result::ended);
    }
}

// A failed test leaves the set as it was and so answers ready; the read then meets the
// failure. An interrupted one is retried.
bool input_ready() {
    fd_set read_set;
    const int descriptor = standard_input;
    int ready;
    do {
        FD_ZERO(&read_set);
        FD_SET(descriptor, &read_set);
        timeval no_wait{0, 0};
        ready = select(16, &read_set, nullptr, nullptr, &no_wait);
    } while (ready < 0 && errno == EINTR);
    return FD_ISSET(descriptor, &read_set);
}

bool write_output(const char* data, std::size_t size) {
    while (size > 0) {
        const ssize_t n = ::write(standard_output, data, size);
        if (n >= 0) {
            data += n;
            size -= static_cast<std::size_t>(n);
            continue;
        }
        if (errno == EINTR) continue;
        if ((errno == EAGAIN || errno == EWOULDBLOCK) && wait_ready(standard_output, POLLOUT)) continue;
        return false;
    }
    return true;
}

std::int64_t processor_time_us() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<std::int64_t>(t.tv_sec) * 1000000 + t.tv_nsec / 1000;
}

// Through the descriptor call: a stream would allocate its record during the search.
void open_search_log() {
    search_log = ::open(search_log_name, O_WRONLY | O_CREAT | O_APPEND | O_NONBLOCK, 0666);
}

void close_search_log() {
    if (search_log >= 0) ::close(search_log);
    search_log = -1;
}

void advise_large_pages(void* start, std::size_t bytes) {
#ifdef MADV_HUGEPAGE
    // Only advice: a system without large pages, or with them switched off, refuses it harmlessly.
    ::madvise(start, bytes, MADV_HUGEPAGE);
#else
    (void)start;
    (void)bytes;
#endif
}

} // namespace vorun
