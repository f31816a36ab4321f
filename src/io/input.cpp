// Buffered reading of standard input with getline's rules for long lines; a line may end in
// CR LF as well as LF.
#include "io/input.h"

#include <cstring>

#include "io/system.h"

namespace vorun {

namespace {

// Large enough to hold one byte more than the longest line, so the poll can tell a line that
// is too long without reading past it.
char chunk[65536];
static_assert(sizeof chunk > max_line_length);
std::size_t chunk_start = 0;
std::size_t chunk_end = 0;
bool at_end = false;
bool failed = false;

// Moves the unread bytes to the front of the chunk and appends what one read gives; without
// `wait`, nothing that has not arrived yet is waited for. False when nothing came and the input
// has not ended.
bool fill(bool wait) {
    if (chunk_start > 0) {
        std::memmove(chunk, chunk + chunk_start, chunk_end - chunk_start);
        chunk_end -= chunk_start;
        chunk_start = 0;
    }
    const std::ptrdiff_t n = read_input(chunk + chunk_end, sizeof chunk - chunk_end, wait);
    if (n > 0) {
        chunk_end += static_cast<std::size_t>(n);
        return true;
    }
    if (n == static_cast<std::ptrdiff_t>(Read_result::nothing)) return false;
    at_end = true;
    return true;
}

// Next byte without consuming it; -1 at end of input.
int peek_byte() {
    while (chunk_start == chunk_end) {
        if (at_end) return -1;
        fill(true);
    }
    return static_cast<unsigned char>(chunk[chunk_start]);
}

// True when read_line can finish without reading: a line feed within reach, more bytes than a
// line may hold, or nothing more to come.
bool line_decided() {
    const std::size_t buffered = chunk_end - chunk_start;
    if (buffered > max_line_length || at_end) return true;
    return std::memchr(chunk + chunk_start, '\n', buffered) != nullptr;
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
            // Hosts on Windows end lines with CR LF; that CR is the line end, not the line's.
            if (length > 0 && line[length - 1] == '\r') --length;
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

Line_poll poll_line(char* line) {
    if (failed) return Line_poll::ended;
    // Read on while bytes keep coming: the end of input after a last line without its line
    // feed is seen by this poll, not the next.
    while (!line_decided() && input_ready() && fill(false)) {
    }
    if (!line_decided()) return Line_poll::nothing;
    return read_line(line) ? Line_poll::line : Line_poll::ended;
}

void reset_input() {
    chunk_start = chunk_end = 0;
    at_end = false;
    failed = false;
}

} // namespace vorun
