// The engine: UCI on standard input and output. Command-line arguments are ignored.
#include "uci/command_loop.h"

int main() { return vorun::command_loop(); }
