// Replies composed in fixed storage and written at once: nothing waits in a stream buffer.
#include "io/output.h"

#include "io/process.h"
#include "io/system.h"

namespace vorun {

void write_out(const char* data, std::size_t size) {
    // The host has gone: no reply can reach it any more, so searching on would be wasted.
    if (!write_output(data, size)) end_process(1);
}

Output_line& Output_line::text(std::string_view s) {
    for (char c : s) ch(c);
    return *this;
}

Output_line& Output_line::ch(char c) {
    if (used_ == capacity) send();
    buffer_[used_++] = c;
    return *this;
}

Output_line& Output_line::number(std::int64_t n) {
    if (n < 0) {
        ch('-');
        return unsigned_number(0 - static_cast<std::uint64_t>(n));
    }
    return unsigned_number(static_cast<std::uint64_t>(n));
}

Output_line& Output_line::unsigned_number(std::uint64_t n) {
    char digits[20];
    int count = 0;
    do {
        digits[count++] = static_cast<char>('0' + n % 10);
        n /= 10;
    } while (n != 0);
    while (count > 0) ch(digits[--count]);
    return *this;
}

void Output_line::send() {
    if (used_ > 0) write_out(buffer_, used_);
    used_ = 0;
}

} // namespace vorun
