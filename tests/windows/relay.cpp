// relay ENGINE [ARGUMENT...]: starts ENGINE as a Windows GUI does, with two anonymous pipes
// (CreatePipe, CreateProcess), and relays bytes between them and this program's own standard
// input and output. Under Wine the engine then reads a pipe that a Windows parent made, which
// it can peek, instead of the Linux pipe a test hands to a Windows program directly.
//   - The end of this program's input closes the engine's input.
//   - When this program's output fails, the engine's output pipe is closed, so the engine's next
//     write fails as it would with a host that has gone.
//   - The exit status is the engine's.
#include <windows.h>

#include <cstdio>
#include <string>

namespace {

HANDLE engine_input_writer = nullptr; // this program's end of the engine's standard input

// Windows command-line quoting for one argument (backslashes doubled only before a quote).
std::string quoted(const char* argument) {
    std::string result = "\"";
    int backslashes = 0;
    for (const char* c = argument; *c != '\0'; ++c) {
        if (*c == '\\') {
            ++backslashes;
            continue;
        }
        if (*c == '"') result.append(static_cast<std::size_t>(backslashes) * 2 + 1, '\\');
        else result.append(static_cast<std::size_t>(backslashes), '\\');
        backslashes = 0;
        result += *c;
    }
    result.append(static_cast<std::size_t>(backslashes) * 2, '\\');
    return result + "\"";
}

bool write_all(HANDLE to, const char* data, DWORD size) {
    while (size > 0) {
        DWORD written = 0;
        if (!WriteFile(to, data, size, &written, nullptr) || written == 0) return false;
        data += written;
        size -= written;
    }
    return true;
}

// Moves bytes until the reading side ends or fails, or the writing side fails.
void copy_until_either_ends(HANDLE from, HANDLE to) {
    char buffer[65536];
    for (;;) {
        DWORD got = 0;
        if (!ReadFile(from, buffer, sizeof buffer, &got, nullptr) || got == 0) return;
        if (!write_all(to, buffer, got)) return;
    }
}

DWORD WINAPI relay_input(void*) {
    copy_until_either_ends(GetStdHandle(STD_INPUT_HANDLE), engine_input_writer);
    CloseHandle(engine_input_writer);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fputs("usage: relay ENGINE [ARGUMENT...]\n", stderr);
        return 2;
    }
    SECURITY_ATTRIBUTES inheritable{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    HANDLE engine_input_reader = nullptr;
    HANDLE engine_output_reader = nullptr;
    HANDLE engine_output_writer = nullptr;
    if (!CreatePipe(&engine_input_reader, &engine_input_writer, &inheritable, 0) ||
        !CreatePipe(&engine_output_reader, &engine_output_writer, &inheritable, 0)) {
        std::fputs("relay: CreatePipe failed\n", stderr);
        return 2;
    }
    // Only the engine's ends are inherited: an inherited copy of ours would keep a pipe open.
    SetHandleInformation(engine_input_writer, HANDLE_FLAG_INHERIT, 0);
    SetHandleInformation(engine_output_reader, HANDLE_FLAG_INHERIT, 0);

    std::string command_line = quoted(argv[1]);
    for (int i = 2; i < argc; ++i) command_line += " " + quoted(argv[i]);
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = engine_input_reader;
    startup.hStdOutput = engine_output_writer;
    startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    PROCESS_INFORMATION engine{};
    if (!CreateProcessA(nullptr, command_line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup,
                        &engine)) {
        std::fprintf(stderr, "relay: cannot start %s (error %lu)\n", argv[1], GetLastError());
        return 2;
    }
    CloseHandle(engine_input_reader);
    CloseHandle(engine_output_writer);

    if (HANDLE input_thread = CreateThread(nullptr, 0, relay_input, nullptr, 0, nullptr))
        CloseHandle(input_thread); // it ends with the input, or with the process
    copy_until_either_ends(engine_output_reader, GetStdHandle(STD_OUTPUT_HANDLE));
    CloseHandle(engine_output_reader);

    WaitForSingleObject(engine.hProcess, INFINITE);
    DWORD status = 0;
    GetExitCodeProcess(engine.hProcess, &status);
    return static_cast<int>(status);
}
