// Reads the engine's search reports field by field, with plain string parsing: GCC 12's <regex>
// fills the sanitizer build with -Wmaybe-uninitialized warnings.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace vorun_test {

// The fields of "info  [nps X ]depth D seldepth L score cp|mate S nodes N pv M ...".
struct Search_report {
    std::optional<long long> nps; // only in iteration lines
    long long depth = 0;
    long long seldepth = 0;
    std::string score_kind; // "cp" or "mate"
    long long score = 0;
    long long nodes = 0;
    std::string pv_text;         // everything after "pv ", blanks included
    std::vector<std::string> pv; // the moves of pv_text
};

// The report in `line`, or nothing when the line has another form (a blank too many, a word
// missing, a figure that is not a whole number).
std::optional<Search_report> parse_report(const std::string& line);

// The text with the figure after each "nps " replaced by "_": it depends on the clock.
std::string without_nps(const std::string& text);

// Every whole number that directly follows `key` in the text, in order.
std::vector<long long> numbers_after(const std::string& text, const std::string& key);

} // namespace vorun_test
