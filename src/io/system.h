// What the engine asks of the operating system. Each platform has its own file behind this
// header (system_posix.cpp, system_windows.cpp); nothing else in the engine knows which it is.
#pragma once

#include <cstddef>
#include <cstdint>

namespace vorun {

// What one read of standard input gave.
enum class Read_result : int {
    nothing = -1, // only without waiting: no byte has arrived yet
    ended = 0,    // end of input, or an error that no later read would mend
};

// Reads up to `room` bytes of standard input into `into`; returns how many (at least 1), or
// one of Read_result's values. With `wait` it waits for a byte as long as it takes.
std::ptrdiff_t read_input(char* into, std::size_t room, bool wait);

// True when a read would not wait: a byte is there, or the input has ended or failed.
bool input_ready();

// Writes all the bytes to standard output as they are (no line-end translation), waiting
// while the output is full. False when the output has failed for good.
bool write_output(const char* data, std::size_t size);

// Processor time of the process, user plus system, in microseconds.
std::int64_t processor_time_us();

// Opens the search log file in the working directory for appending, creating it when it is
// missing, and closes it again. The open never waits (on a FIFO without a reader it fails at
// once) and never keeps a second engine in the same folder out; a failed open is ignored.
void open_search_log();
void close_search_log();

// The size of a large page: a range that starts on such a boundary can be backed by large pages,
// one translation for what would take 512 small ones.
constexpr std::size_t large_page_bytes = std::size_t{2} << 20;

// Asks that the whole large pages of the range be backed by large pages when first touched,
// where the system does that on request (Linux); elsewhere nothing happens. Contents and
// meaning of the memory are unchanged.
void advise_large_pages(void* start, std::size_t bytes);

} // namespace vorun
