// Plain parsing of the engine's search reports for the end-to-end tests.
#include "e2e/report_fields.h"

#include <cctype>
#include <sstream>

namespace vorun_test {

namespace {

// Length of the whole number (an optional minus, then digits) that starts at `at`; 0 if none.
std::size_t number_length(const std::string& text, std::size_t at) {
    std::size_t end = at;
    if (end < text.size() && text[end] == '-') ++end;
    const std::size_t digits = end;
    while (end < text.size() && std::isdigit(static_cast<unsigned char>(text[end]))) ++end;
    // A lone minus moves end up to digits and no further, so it counts as no number; "-35 nodes"
    // gives 3.
    return end == digits ? 0 : end - at;
}

// Reads `word` then a single space at `at`, moving past both.
bool take(const std::string& line, std::size_t& at, const std::string& word) {
    // The cursor may stand one past the end after a number that closed the line, and compare would
    // throw there. On a mismatch it stays put, so callers can try another word at the same place.
    if (at > line.size() || line.compare(at, word.size() + 1, word + " ") != 0) return false;
    at += word.size() + 1;
    return true;
}

// Reads a whole number at `at` and, unless it ends the line, the single space after it.
bool take_number(const std::string& line, std::size_t& at, long long& value) {
    const std::size_t length = number_length(line, at);
    // A figure must be followed by a blank or the line's end, so "12x" is refused whole rather
    // than read as 12.
    if (length == 0 || (at + length < line.size() && line[at + length] != ' ')) return false;
    value = std::stoll(line.substr(at, length));
    at += length + 1;
    return true;
}

} // namespace

std::optional<Search_report> parse_report(const std::string& line) {
    Search_report r;
    std::size_t at = 0;
    // The empty word takes just one space, the second of the two after "info".
    if (!take(line, at, "info") || !take(line, at, "")) return std::nullopt;
    if (take(line, at, "nps")) {
        long long nps = 0;
        if (!take_number(line, at, nps)) return std::nullopt;
        r.nps = nps;
    }
    if (!take(line, at, "depth") || !take_number(line, at, r.depth)) return std::nullopt;
    if (!take(line, at, "seldepth") || !take_number(line, at, r.seldepth)) return std::nullopt;
    if (!take(line, at, "score")) return std::nullopt;
    if (take(line, at, "cp")) r.score_kind = "cp";
    else if (take(line, at, "mate")) r.score_kind = "mate";
    else return std::nullopt;
    if (!take_number(line, at, r.score)) return std::nullopt;
    if (!take(line, at, "nodes") || !take_number(line, at, r.nodes)) return std::nullopt;
    if (!take(line, at, "pv")) return std::nullopt;
    // The last take matched the space after "pv", so the cursor is at most the line's length and
    // substr cannot throw; an empty move list gives an empty text.
    r.pv_text = line.substr(at);
    std::istringstream moves(r.pv_text);
    // Extraction skips blanks, so the text "a1a8  " gives the single move "a1a8".
    for (std::string move; moves >> move;) r.pv.push_back(move);
    return r;
}

std::string without_nps(const std::string& text) {
    std::string out;
    std::size_t from = 0;
    for (std::size_t at; (at = text.find("nps ", from)) != std::string::npos;) {
        const std::size_t figure = at + 4;
        const std::size_t length = number_length(text, figure);
        out += text.substr(from, figure - from);
        // A key without a figure gets no "_", so a missing number still shows up in a comparison:
        // "nps 512 depth" becomes "nps _ depth", but "nps  depth" stays as it is.
        out += length == 0 ? "" : "_";
        from = figure + length;
    }
    return out + text.substr(from);
}

std::vector<long long> numbers_after(const std::string& text, const std::string& key) {
    std::vector<long long> numbers;
    for (std::size_t at = text.find(key); at != std::string::npos; at = text.find(key, at + 1)) {
        const std::size_t figure = at + key.size();
        const std::size_t length = number_length(text, figure);
        if (length != 0) numbers.push_back(std::stoll(text.substr(figure, length)));
    }
    return numbers;
}

} // namespace vorun_test
