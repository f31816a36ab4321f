// Line input from standard input through the process's own buffer. The command loop waits for
// whole lines; the poll made during a search never waits, and a line it has only partly
// received stays in the buffer until its line feed arrives.
#pragma once

#include <cstddef>

namespace vorun {

constexpr std::size_t line_buffer_size = 65534;           // holds the longest line plus its terminator
constexpr std::size_t max_line_length = line_buffer_size - 1;

// Reads the next line into `line` (at most max_line_length characters, the line feed consumed
// and not stored, NUL-terminated), waiting for it as long as it takes. Returns false at end of
// input with nothing read, and once a line turns out longer than max_line_length; every read
// after a failure fails too.
bool read_line(char* line);

enum class Line_poll {
    nothing, // no whole line has arrived yet
    line,    // a line was read, with read_line's rules
    ended,   // read_line would fail: no line can arrive any more
};

// Takes the next line only if it is whole without waiting: already buffered, completed by what
// standard input holds now, or ended by the end of input.
Line_poll poll_line(char* line);

// Forgets any buffered input and the failure state (for tests that drive the loop in-process).
void reset_input();

} // namespace vorun
