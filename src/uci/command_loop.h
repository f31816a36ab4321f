// The command loop: reads one line at a time and runs its command to completion.
#pragma once

#include <string_view>

namespace vorun {

// Runs until standard input ends (or a line is too long): returns the exit status 0.
int command_loop();

// Dispatches one command line.
void run_command(std::string_view line);

} // namespace vorun
