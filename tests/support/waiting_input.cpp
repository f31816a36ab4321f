// Standard-input feed shared by the unit tests and the allocation test.
#include "support/waiting_input.h"

#include <unistd.h>

#include "io/input.h"

namespace vorun_test {

Waiting_input::Waiting_input(const std::string& waiting) : saved_(::dup(0)) {
    int fds[2];
    if (::pipe(fds) == 0) {
        if (::write(fds[1], waiting.data(), waiting.size()) != static_cast<ssize_t>(waiting.size())) {
        }
        ::close(fds[1]);
        ::dup2(fds[0], 0);
        ::close(fds[0]);
    }
    vorun::reset_input();
}

Waiting_input::~Waiting_input() {
    ::dup2(saved_, 0);
    ::close(saved_);
    vorun::reset_input();
}

} // namespace vorun_test
