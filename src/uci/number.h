// Decimal conversion of command parameters: leading white space, an optional sign, digits up
// to the first non-digit, 0 when there are none. Values beyond the 32-bit range saturate, so
// that both builds read every line alike.
#pragma once

#include <cstdint>
#include <string_view>

namespace vorun {

inline std::int32_t decimal_value(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r'))) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    std::int64_t value = 0;
    constexpr std::int64_t limit = std::int64_t{INT32_MAX} + 1;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        value = value * 10 + (text[i] - '0');
        if (value > limit) value = limit;
    }
    if (negative) value = -value;
    if (value > INT32_MAX) value = INT32_MAX;
    return static_cast<std::int32_t>(value);
}

// The text from `offset` on, or nothing when the line is shorter.
inline std::string_view text_from(std::string_view line, std::size_t offset) {
    return offset < line.size() ? line.substr(offset) : std::string_view{};
}

} // namespace vorun
