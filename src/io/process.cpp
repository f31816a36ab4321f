// The engine ends with the C library's exit; a harness that runs the command loop in-process
// may define VORUN_EXIT_HOOK and provide vorun_exit_hook to regain control instead.
#include "io/process.h"

#include <cstdlib>

#ifdef VORUN_EXIT_HOOK
[[noreturn]] void vorun_exit_hook(int status);
#endif

namespace vorun {

void end_process(int status) {
#ifdef VORUN_EXIT_HOOK
    vorun_exit_hook(status);
#else
    std::exit(status);
#endif
}

} // namespace vorun
