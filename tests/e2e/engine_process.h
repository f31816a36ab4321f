// Runs the real engine as a child process: writes command lines to its standard input,
// collects the exact bytes it writes and its exit status.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vorun_test {

// What "uci" writes: the three identification lines and "uciok ".
extern const std::string identification;

// The output split at line feeds (the feeds dropped).
std::vector<std::string> lines_of(const std::string& text);

// Path of the engine under test: vorun64 or vorun32, fixed when the test binary is built, or
// the program named by the environment variable VORUN_ENGINE.
const char* engine_path();

struct Run_result {
    std::string output; // every byte written to standard output
    int exit_status;    // exit code, or -signal when killed by a signal, or -1000 on timeout
};

// Feeds `input`, closes standard input, waits for the engine to end.
Run_result run_engine(std::string_view input, double timeout_seconds = 60);

// How the engine is started, for the cases where the host hands it something unusual.
struct Engine_options {
    bool non_blocking_input = false;   // its end of the input pipe is non-blocking
    bool non_blocking_output = false;  // its end of the output pipe is non-blocking
    const char* output_file = nullptr; // standard output opened on this file instead of a pipe
    const char* input_file = nullptr;  // standard input read from this file instead of the pipe
    bool fifo_log = false;             // its log file is a FIFO that nobody reads
    bool default_sigpipe = false;      // SIGPIPE at its default action instead of ignored
};

// An engine kept running for interactive exchanges (stop, quit during a search).
class Engine_process {
public:
    explicit Engine_process(const Engine_options& options = {});
    ~Engine_process();
    Engine_process(const Engine_process&) = delete;
    Engine_process& operator=(const Engine_process&) = delete;

    void send(std::string_view text); // written as given; add "\n" yourself
    // Reads until the output so far contains `marker`; false on timeout or end of output.
    bool wait_for(std::string_view marker, double timeout_seconds = 30);
    void close_input();
    void close_output(); // what the engine writes from now on has no reader
    // Waits for the process to end and returns its status (see Run_result), reading the rest.
    int wait_exit(double timeout_seconds = 30);
    const std::string& output() const { return output_; }

private:
    bool read_some(double timeout_seconds);
    int pid_ = -1;
    int to_child_ = -1;
    int from_child_ = -1;
    std::string output_;
    std::string work_dir_;
    int status_ = -2000;
};

} // namespace vorun_test
