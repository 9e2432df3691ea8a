#include "tool_runner.h"

#include "test_support.h"

#include <cstdlib>
#ifdef _WIN32
#include <windows.h>
#else
#include <sys/wait.h>
#endif

std::string fixture(const std::string &name)
{
    return std::string(BARSVM_TOOL_FIXTURES) + "/" + name;
}

#ifdef _WIN32

// One argument of a Windows command line, as the C runtime splits it: in
// double quotes, a quote inside as \", the backslashes before a quote
// doubled.
std::string quoted(const std::string &text)
{
    std::string out = "\"";
    size_t backslashes = 0;
    for (char c : text) {
        if (c == '\\') {
            backslashes++;
            continue;
        }
        out.append(c == '"' ? 2 * backslashes + 1 : backslashes, '\\');
        backslashes = 0;
        out += c;
    }
    out.append(2 * backslashes, '\\');
    return out + "\"";
}

namespace {

// Runs the tool with its standard output and error into the files `out`
// and `err`; returns its exit status, or -1.
int run_into(const std::string &arguments, const std::string &out, const std::string &err)
{
    SECURITY_ATTRIBUTES inherited{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    auto open = [&](const std::string &path, DWORD access, DWORD creation) {
        return CreateFileA(path.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherited,
                           creation, FILE_ATTRIBUTE_NORMAL, nullptr);
    };
    STARTUPINFOA start{};
    start.cb = sizeof start;
    start.dwFlags = STARTF_USESTDHANDLES;
    start.hStdInput = open("NUL", GENERIC_READ, OPEN_EXISTING);
    start.hStdOutput = open(out, GENERIC_WRITE, CREATE_ALWAYS);
    start.hStdError = open(err, GENERIC_WRITE, CREATE_ALWAYS);
    std::string command = quoted(BARSVM_TOOL_PATH) + " " + arguments;
    PROCESS_INFORMATION process{};
    int status = -1;
    if (CreateProcessA(nullptr, command.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                       &start, &process)) {
        WaitForSingleObject(process.hProcess, INFINITE);
        DWORD code;
        if (GetExitCodeProcess(process.hProcess, &code))
            status = (int)code;
        CloseHandle(process.hThread);
        CloseHandle(process.hProcess);
    }
    for (HANDLE handle : {start.hStdInput, start.hStdOutput, start.hStdError})
        CloseHandle(handle);
    return status;
}

}  // namespace

#else

std::string quoted(const std::string &text)
{
    std::string out = "'";
    for (char c : text)
        out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

namespace {

int run_into(const std::string &arguments, const std::string &out, const std::string &err)
{
    // Under the sanitizers the leak check leaves out fontconfig's caches.
    std::string command = "LSAN_OPTIONS=suppressions=" + quoted(fixture("../lsan.supp")) + " " +
                          quoted(BARSVM_TOOL_PATH) + " " + arguments + " >" + quoted(out) + " 2>" +
                          quoted(err) + " </dev/null";
    int raw = std::system(command.c_str());
    return raw != -1 && WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
}

}  // namespace

#endif

// The tool's text streams, read as text: "\r\n" is a line end on Windows.
ToolRun run_tool(const std::string &arguments, const std::string &scratch_folder)
{
    std::string out = scratch_folder + "/.stdout", err = scratch_folder + "/.stderr";
    ToolRun run;
    run.status = run_into(arguments, out, err);
    run.out = read_text_file(out);
    run.err = read_text_file(err);
    std::remove(out.c_str());
    std::remove(err.c_str());
    return run;
}
