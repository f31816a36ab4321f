// Buffered reading of standard input with getline's rules for long lines.
#include "io/input.h"

#include <cerrno>
#include <cstdio>
#include <sys/select.h>
#include <unistd.h>

namespace vorun {

namespace {

char chunk[65536];
std::size_t chunk_start = 0;
std::size_t chunk_end = 0;
bool at_end = false;
bool failed = false;

// Next byte without consuming it; -1 at end of input.
int peek_byte() {
    if (chunk_start == chunk_end) {
        if (at_end) return -1;
        ssize_t n;
        do n = ::read(0, chunk, sizeof chunk);
        while (n < 0 && errno == EINTR);
        if (n <= 0) {
            at_end = true;
            return -1;
        }
        chunk_start = 0;
        chunk_end = static_cast<std::size_t>(n);
    }
    return static_cast<unsigned char>(chunk[chunk_start]);
}

} // namespace

bool read_line(char* line) {
    if (failed) return false;
    std::size_t length = 0;
    for (;;) {
        const int c = peek_byte();
        if (c < 0) {
            line[length] = '\0';
            if (length == 0) failed = true;
            return length != 0;
        }
        if (c == '\n') {
            ++chunk_start;
            line[length] = '\0';
            return true;
        }
        if (length == max_line_length) {
            line[length] = '\0';
            failed = true;
            return false;
        }
        line[length++] = static_cast<char>(c);
        ++chunk_start;
    }
}

int input_available() {
    if (chunk_start != chunk_end || failed || at_end) return 1;
    fd_set read_set;
    FD_ZERO(&read_set);
    const int descriptor = fileno(stdin);
    FD_SET(descriptor, &read_set);
    timeval no_wait{0, 0};
    select(16, &read_set, nullptr, nullptr, &no_wait);
    return FD_ISSET(descriptor, &read_set) ? 1 : 0;
}

void reset_input() {
    chunk_start = chunk_end = 0;
    at_end = false;
    failed = false;
}

} // namespace vorun
