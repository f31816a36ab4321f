// The operating system's part on Windows: the standard handles, a thread that reads standard
// input ahead, the process's processor times.
#include "io/system.h"

#include <cstring>
#include <windows.h>

namespace vorun {

namespace {

// Windows has no one readiness test for every kind of standard input: a pipe that a Windows
// parent made can be peeked, a console needs its own calls, and some pipes cannot be peeked at
// all (Wine's view of a Linux pipe). So a thread reads ahead into this queue, waiting in
// ReadFile away from the search, and the readiness test looks at the queue. The thread only
// moves bytes; the lines are cut from them as on every other platform.
constexpr std::size_t queue_capacity = 65536;
char queue[queue_capacity];
std::size_t queued = 0;  // bytes waiting at the front of the queue
bool input_over = false; // the thread has met the end of input or a failed read
CRITICAL_SECTION queue_lock;
CONDITION_VARIABLE queue_changed;

enum class Reader { not_started, running, unavailable };
Reader reader = Reader::not_started;

constexpr const char* search_log_name = "_TEST_DEEPENING.txt";
HANDLE search_log = INVALID_HANDLE_VALUE;

DWORD WINAPI read_ahead(LPVOID) {
    const HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
    char block[4096];
    for (;;) {
        EnterCriticalSection(&queue_lock);
        while (queued == queue_capacity) SleepConditionVariableCS(&queue_changed, &queue_lock, INFINITE);
        const std::size_t free_room = queue_capacity - queued;
        LeaveCriticalSection(&queue_lock);

        const DWORD room = static_cast<DWORD>(free_room < sizeof block ? free_room : sizeof block);
        DWORD got = 0;
        const bool read = ReadFile(input, block, room, &got, nullptr) && got > 0;

        EnterCriticalSection(&queue_lock);
        if (read) {
            std::memcpy(queue + queued, block, got);
            queued += got;
        } else {
            input_over = true; // end of a file or pipe, Ctrl+Z on a console, or no input at all
        }
        WakeAllConditionVariable(&queue_changed);
        LeaveCriticalSection(&queue_lock);
        if (!read) return 0;
    }
}

// Starts the reading thread on first use; false when it could not be started.
bool reader_running() {
    if (reader == Reader::not_started) {
        InitializeCriticalSection(&queue_lock);
        InitializeConditionVariable(&queue_changed);
        const HANDLE thread = CreateThread(nullptr, 0, read_ahead, nullptr, 0, nullptr);
        reader = thread ? Reader::running : Reader::unavailable;
        if (thread) CloseHandle(thread);
    }
    return reader == Reader::running;
}

// Without the thread, every read waits in ReadFile.
std::ptrdiff_t read_directly(char* into, std::size_t room) {
    DWORD got = 0;
    const DWORD wanted = static_cast<DWORD>(room);
    if (ReadFile(GetStdHandle(STD_INPUT_HANDLE), into, wanted, &got, nullptr) && got > 0) return got;
    return static_cast<std::ptrdiff_t>(Read_result::ended);
}

std::int64_t ticks_of(const FILETIME& time) {
    ULARGE_INTEGER ticks;
    ticks.LowPart = time.dwLowDateTime;
    ticks.HighPart = time.dwHighDateTime;
    return static_cast<std::int64_t>(ticks.QuadPart);
}

} // namespace

std::ptrdiff_t read_input(char* into, std::size_t room, bool wait) {
    if (!reader_running()) return read_directly(into, room);
    EnterCriticalSection(&queue_lock);
    while (wait && queued == 0 && !input_over) SleepConditionVariableCS(&queue_changed, &queue_lock, INFINITE);
    std::ptrdiff_t result;
    if (queued > 0) {
        const std::size_t taken = room < queued ? room : queued;
        std::memcpy(into, queue, taken);
        std::memmove(queue, queue + taken, queued - taken);
        queued -= taken;
        WakeAllConditionVariable(&queue_changed);
        result = static_cast<std::ptrdiff_t>(taken);
    } else {
        result = static_cast<std::ptrdiff_t>(input_over ? Read_result::ended : Read_result::nothing);
    }
    LeaveCriticalSection(&queue_lock);
    return result;
}

// Without the thread, the input is taken as ready: the read then waits, as a failed test does
// elsewhere.
bool input_ready() {
    if (!reader_running()) return true;
    EnterCriticalSection(&queue_lock);
    const bool ready = queued > 0 || input_over;
    LeaveCriticalSection(&queue_lock);
    return ready;
}

bool write_output(const char* data, std::size_t size) {
    const HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
    while (size > 0) {
        const DWORD wanted = static_cast<DWORD>(size < 0x40000000 ? size : 0x40000000);
        DWORD written = 0;
        if (!WriteFile(output, data, wanted, &written, nullptr) || written == 0) return false;
        data += written;
        size -= written;
    }
    return true;
}

// Kernel plus user time, in the 100-nanosecond ticks the system counts in.
std::int64_t processor_time_us() {
    FILETIME created, exited, kernel, user;
    if (!GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user)) return 0;
    return (ticks_of(kernel) + ticks_of(user)) / 10;
}

// Shared for reading, writing and deletion, so that a second engine in the same folder, or an
// editor, is never locked out while a search runs.
void open_search_log() {
    search_log = CreateFileA(search_log_name, FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                             nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
}

void close_search_log() {
    if (search_log != INVALID_HANDLE_VALUE) CloseHandle(search_log);
    search_log = INVALID_HANDLE_VALUE;
}

// Large pages there need a privilege that a user's process does not have by default.
void advise_large_pages(void*, std::size_t) {}

} // namespace vorun
