// Processor clock and input polling during a search.
#include "search/search_state.h"

#include <cstdlib>
#include <cstring>

#include "hash/hash.h"
#include "io/output.h"
#include "io/process.h"
#include "io/system.h"

namespace vorun {

// Input and time are folded into one stop flag, which poll_input only ever raises, so the flag and
// clock_start must be set afresh before the search that relies on them.
Search_state search_state;
bool search_waits_for_command = false;
std::int64_t clock_start = 0;
std::int64_t clock_now = 0;

double elapsed_since_start(std::int64_t now) {
    const double elapsed = static_cast<double>(now - clock_start) / 1000000.0;
    // With this floor a time limit of 0.005 already counts as exceeded at the first poll, and a
    // rate divided by the result never meets zero.
    return elapsed < 0.01 ? 0.01 : elapsed;
}

void poll_input() {
    switch (poll_line(search_state.input_line)) {
    case Line_poll::line:
        if (std::strcmp(search_state.input_line, "quit") == 0) {
            Output_line().text("Vorun: quit command. I am terminated.\n").send();
            hash.free_hash();
            end_process(1);
        }
        if (std::strcmp(search_state.input_line, "stop") == 0) search_state.stop = 1;
        break;
    case Line_poll::ended:
        if (search_waits_for_command) search_state.stop = 1;
        break;
    case Line_poll::nothing: break;
    }
    clock_now = processor_time_us();
    const double elapsed = elapsed_since_start(clock_now);
    // Tested whatever the input brought, so the limit holds even when no line arrives.
    if (search_state.time_limit > 0 && search_state.time_limit < elapsed) search_state.stop = 1;
}

} // namespace vorun
