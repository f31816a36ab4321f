// Line input from standard input through the process's own buffer, which the readiness
// test consults before asking the system, so buffered bytes are never missed.
#pragma once

#include <cstddef>

namespace vorun {

constexpr std::size_t line_buffer_size = 65534;           // holds the longest line plus its terminator
constexpr std::size_t max_line_length = line_buffer_size - 1;

// Reads the next line into `line` (at most max_line_length characters, the line feed consumed
// and not stored, NUL-terminated). Returns false at end of input with nothing read, and once a
// line turns out longer than max_line_length; every read after a failure fails too.
bool read_line(char* line);

// 1 when a read would find data at once: bytes already buffered, or standard input ready.
int input_available();

// Forgets any buffered input and the failure state (for tests that drive the loop in-process).
void reset_input();

} // namespace vorun
