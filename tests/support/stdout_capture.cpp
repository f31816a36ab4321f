// Standard-output capture shared by the unit tests.
#include "support/stdout_capture.h"

#include <unistd.h>

namespace vorun_test {

Stdout_capture::Stdout_capture() {
    std::fflush(stdout); // what the test framework has buffered stays out of the capture
    file_ = std::tmpfile();
    saved_ = ::dup(1);
    ::dup2(::fileno(file_), 1);
}

Stdout_capture::~Stdout_capture() {
    restore();
    std::fclose(file_);
}

std::string Stdout_capture::text() {
    restore();
    std::string out;
    std::rewind(file_);
    for (int c; (c = std::fgetc(file_)) != EOF;) out += static_cast<char>(c);
    return out;
}

void Stdout_capture::restore() {
    if (saved_ < 0) return;
    std::fflush(stdout);
    ::dup2(saved_, 1);
    ::close(saved_);
    saved_ = -1;
}

} // namespace vorun_test
