// What the memory-backed input and the fuzz target share: the bytes of one input, and the
// shaping of each line the engine reads before it sees it.
#pragma once

#include <cstddef>
#include <cstdint>

namespace vorun::fuzz {

// Makes `data` the whole of standard input for the next run of the command loop.
void set_input(const std::uint8_t* data, std::size_t size);

// Called on every line read (NUL-terminated, in the engine's line buffer): keeps searches and
// table sizes small without changing what the engine does with the line.
void shape_line(char* line);

} // namespace vorun::fuzz
