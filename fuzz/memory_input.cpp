// Standard input replaced by the bytes of one fuzz input, with the same line rules as the
// engine's own reader: a line feed ends a line and is dropped, a last line without one still
// counts, and a line longer than max_line_length ends all reading.
#include "io/input.h"

#include "harness.h"

namespace vorun {

namespace {

const std::uint8_t* input_data = nullptr;
std::size_t input_size = 0;
std::size_t position = 0;
bool failed = false;

} // namespace

bool read_line(char* line) {
    if (failed) return false;
    std::size_t length = 0;
    for (;;) {
        if (position == input_size) {
            line[length] = '\0';
            if (length == 0) failed = true;
            else fuzz::shape_line(line);
            return length != 0;
        }
        const char c = static_cast<char>(input_data[position]);
        if (c == '\n') {
            ++position;
            line[length] = '\0';
            fuzz::shape_line(line);
            return true;
        }
        if (length == max_line_length) {
            line[length] = '\0';
            failed = true;
            return false;
        }
        line[length++] = c;
        ++position;
    }
}

// Every byte is there from the start, so a poll takes a line whenever read_line would.
Line_poll poll_line(char* line) { return read_line(line) ? Line_poll::line : Line_poll::ended; }

void reset_input() {
    position = 0;
    failed = false;
}

} // namespace vorun

namespace vorun::fuzz {

void set_input(const std::uint8_t* data, std::size_t size) {
    input_data = data;
    input_size = size;
    reset_input();
}

} // namespace vorun::fuzz
