// Composing one reply in fixed storage and handing it to standard output with one write,
// so that a line reaches the host whole and nothing is allocated while searching.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace vorun {

class Output_line {
public:
    Output_line& text(std::string_view s);
    Output_line& ch(char c);
    Output_line& number(std::int64_t n);
    Output_line& unsigned_number(std::uint64_t n);
    void send(); // writes what was composed and starts afresh

    ~Output_line() { send(); }

private:
    static constexpr std::size_t capacity = 4096;
    char buffer_[capacity];
    std::size_t used_ = 0;
};

// Writes raw bytes to standard output, completing short writes and waiting while a non-
// blocking output is full. When the output fails for good the process ends with status 1.
void write_out(const char* data, std::size_t size);

} // namespace vorun
