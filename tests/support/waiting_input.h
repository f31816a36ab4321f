// Feeds the engine's standard input from a string.
#pragma once

#include <string>

namespace vorun_test {

// While the object lives, descriptor 0 is a pipe holding `waiting` (its writing end closed, so
// the end of the text is the end of input); the engine's input buffer is emptied on the way in
// and on the way out.
class Waiting_input {
public:
    explicit Waiting_input(const std::string& waiting);
    ~Waiting_input();
    Waiting_input(const Waiting_input&) = delete;
    Waiting_input& operator=(const Waiting_input&) = delete;

private:
    int saved_;
};

} // namespace vorun_test
