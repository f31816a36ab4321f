// Catches what the engine writes on descriptor 1 (it writes with write(2), past any stdio buffer).
#pragma once

#include <cstdio>
#include <string>

namespace vorun_test {

// While the object lives, descriptor 1 goes into a temporary file. The file is opened when the
// object is made and read only by text(), so nothing is allocated in between.
class Stdout_capture {
public:
    Stdout_capture();
    ~Stdout_capture();
    Stdout_capture(const Stdout_capture&) = delete;
    Stdout_capture& operator=(const Stdout_capture&) = delete;

    // Gives descriptor 1 back and returns everything written to it meanwhile.
    std::string text();

private:
    void restore();
    std::FILE* file_;
    int saved_;
};

} // namespace vorun_test
