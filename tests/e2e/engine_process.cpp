// Child-process plumbing for the end-to-end tests. The child runs in a fresh temporary
// directory, so the file the engine opens there never lands in the source tree.
#include "e2e/engine_process.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sstream>
#include <stdexcept>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace vorun_test {

// VORUN_ENGINE, when set, names what to start instead of this build's engine: a script that runs
// a cross-built engine under its emulator, or through a relay that gives it Windows pipes.
const char* engine_path() {
    // The environment is read on the first call and the result kept, so changing VORUN_ENGINE
    // later in the same process has no effect. An empty value counts as unset.
    static const char* const path = [] {
        const char* chosen = std::getenv("VORUN_ENGINE");
        return chosen != nullptr && *chosen != '\0' ? chosen : VORUN_ENGINE_PATH;
    }();
    return path;
}

const std::string identification = "id name Vorun_x1_0_Beta\n"
                                   "id author Velmor\n"
                                   "option name Hash type spin default 1 min 1 max 1024\n"
                                   "uciok \n";

std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    // A final line feed adds no empty entry, but blank lines inside the text are kept: "a\n\nb\n"
    // gives "a", "", "b".
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

namespace {

double now_seconds() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

// Exit code 1 gives 1 and death by SIGKILL gives -9. The -3000 fallback stays distinct from -1000
// (timeout) and -2000 (not yet waited for).
int decode_status(int status) {
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    if (WIFSIGNALED(status)) return -WTERMSIG(status);
    return -3000;
}

} // namespace

Engine_process::Engine_process(const Engine_options& options) {
    // Makes a write to an engine that has ended fail in send() instead of killing the test
    // process.
    std::signal(SIGPIPE, SIG_IGN);
    char dir_template[] = "/tmp/vorun-e2e-XXXXXX";
    if (mkdtemp(dir_template) == nullptr) throw std::runtime_error("mkdtemp failed");
    work_dir_ = dir_template;
    if (options.fifo_log && mkfifo((work_dir_ + "/_TEST_DEEPENING.txt").c_str(), 0600) != 0)
        throw std::runtime_error("mkfifo failed");
    int in_pipe[2], out_pipe[2];
    if (pipe(in_pipe) != 0 || pipe(out_pipe) != 0) throw std::runtime_error("pipe failed");
    // The flag belongs to the pipe end itself, so the child inherits it through fork and dup2,
    // while the parent's opposite end stays blocking.
    if (options.non_blocking_input) fcntl(in_pipe[0], F_SETFL, fcntl(in_pipe[0], F_GETFL) | O_NONBLOCK);
    if (options.non_blocking_output) fcntl(out_pipe[1], F_SETFL, fcntl(out_pipe[1], F_GETFL) | O_NONBLOCK);
    pid_ = fork();
    if (pid_ < 0) throw std::runtime_error("fork failed");
    if (pid_ == 0) {
        // Files are opened before chdir, so a relative path still refers to the test's own
        // directory.
        const int in = options.input_file == nullptr ? in_pipe[0] : open(options.input_file, O_RDONLY);
        if (in < 0 || dup2(in, 0) < 0) _exit(127);
        if (in != in_pipe[0]) close(in);
        const int out = options.output_file == nullptr ? out_pipe[1] : open(options.output_file, O_WRONLY);
        if (out < 0 || dup2(out, 1) < 0) _exit(127);
        if (out != out_pipe[1]) close(out);
        close(in_pipe[0]);
        // If the child kept this write end, its standard input would never reach end of file after
        // close_input().
        close(in_pipe[1]);
        close(out_pipe[0]);
        close(out_pipe[1]);
        // An ignored signal stays ignored across exec, so the default action has to be restored
        // here when a case asks for it.
        std::signal(SIGPIPE, options.default_sigpipe ? SIG_DFL : SIG_IGN);
        if (chdir(work_dir_.c_str()) != 0) _exit(127);
        execl(engine_path(), engine_path(), static_cast<char*>(nullptr));
        _exit(127);
    }
    close(in_pipe[0]);
    // With this copy left open, reading would never see the end of the engine's output.
    close(out_pipe[1]);
    to_child_ = in_pipe[1];
    from_child_ = out_pipe[0];
    if (options.output_file != nullptr) close_output();
}

Engine_process::~Engine_process() {
    if (to_child_ >= 0) close(to_child_);
    // Once wait_exit() has reaped the child, its pid may belong to another process, so only an
    // engine still at -2000 is killed.
    if (status_ == -2000 && pid_ > 0) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
    if (from_child_ >= 0) close(from_child_);
    std::string cleanup = "rm -rf '" + work_dir_ + "'";
    if (std::system(cleanup.c_str()) != 0) {
    }
}

void Engine_process::send(std::string_view text) {
    while (!text.empty()) {
        const ssize_t n = write(to_child_, text.data(), text.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return; // the engine has gone; the test sees it in the status
        }
        text.remove_prefix(static_cast<std::size_t>(n));
    }
}

// False covers timeout, end of output and errors alike. With from_child_ at -1, poll ignores the
// descriptor and simply waits out the timeout.
bool Engine_process::read_some(double timeout_seconds) {
    pollfd p{from_child_, POLLIN, 0};
    const int ready = poll(&p, 1, static_cast<int>(timeout_seconds * 1000));
    if (ready <= 0) return false;
    char buffer[65536];
    const ssize_t n = read(from_child_, buffer, sizeof buffer);
    if (n <= 0) return false;
    output_.append(buffer, static_cast<std::size_t>(n));
    return true;
}

bool Engine_process::wait_for(std::string_view marker, double timeout_seconds) {
    const double deadline = now_seconds() + timeout_seconds;
    // The whole output is searched, so a marker split across two reads is found, but one already
    // received earlier matches at once.
    while (output_.find(marker) == std::string::npos) {
        const double left = deadline - now_seconds();
        if (left <= 0 || !read_some(left)) return output_.find(marker) != std::string::npos;
    }
    return true;
}

void Engine_process::close_input() {
    if (to_child_ >= 0) close(to_child_);
    to_child_ = -1;
}

void Engine_process::close_output() {
    if (from_child_ >= 0) close(from_child_);
    from_child_ = -1;
}

int Engine_process::wait_exit(double timeout_seconds) {
    const double deadline = now_seconds() + timeout_seconds;
    for (;;) {
        const double left = deadline - now_seconds();
        if (left <= 0) break;
        // Reading in slices of at most 0.2 seconds keeps the engine from blocking on a full pipe
        // and lets its exit be noticed between them.
        if (!read_some(left < 0.2 ? left : 0.2)) {
            int status = 0;
            const pid_t done = waitpid(pid_, &status, WNOHANG);
            if (done == pid_) {
                // Bytes written just before the exit can still be in the pipe.
                while (read_some(0.05)) {
                }
                status_ = decode_status(status);
                return status_;
            }
        }
    }
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
    // Being no longer -2000, this also stops the destructor from signalling the reaped pid.
    status_ = -1000;
    return status_;
}

Run_result run_engine(std::string_view input, double timeout_seconds) {
    Engine_process engine;
    engine.send(input);
    engine.close_input();
    const int status = engine.wait_exit(timeout_seconds);
    return {engine.output(), status};
}

} // namespace vorun_test
