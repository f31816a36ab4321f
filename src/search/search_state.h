// The search control record, the iteration clock and the input poll made during a search.
#pragma once

#include <cstdint>

#include "board/bitboard.h"
#include "io/input.h"
#include "io/system.h" // processor_time_us, the iteration clock's source

namespace vorun {

constexpr unsigned poll_interval = 50000; // white-node entries between two looks at the input

struct Search_state {
    U16 poll_count;                    // white nodes entered since the last poll, null-move children too
    U8 stop;                           // 1 once the search must end
    U64 nodes;                         // legal moves made by the alpha-beta search
    char input_line[line_buffer_size]; // a command line read during the search
    U8 null_move_allowed;              // 1 in every search of the engine; tests set 0 to turn the null move off
    double time_limit;                 // hard limit on one iteration's processor time; <= 0: none
};

extern Search_state search_state;
// True while the running search has no limit of its own (go infinite): only "stop" or "quit"
// would end it, so it ends as well once no command can arrive any more.
extern bool search_waits_for_command;
extern std::int64_t clock_start; // processor time at the start of the running iteration, microseconds
extern std::int64_t clock_now;

// Seconds since clock_start, at least 0.01.
double elapsed_since_start(std::int64_t now);

// Reads a line that has arrived whole ("quit" ends the process, "stop" raises the flag,
// anything else is dropped) and raises the flag when the iteration is over its hard time limit,
// or when the input has ended and search_waits_for_command is set. Never waits for input.
void poll_input();

} // namespace vorun
