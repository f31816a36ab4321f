// Ending the process: the one place every fatal path and "quit" go through.
#pragma once

namespace vorun {

[[noreturn]] void end_process(int status);

} // namespace vorun
