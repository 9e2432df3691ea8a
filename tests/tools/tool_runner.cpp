#include "tool_runner.h"

#include "system/processes.h"
#include "test_support.h"

#include <cstdio>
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

std::string quoted(const std::string &text)
{
    return quoted_argument(text);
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

BarFile random_walk_file(int count, unsigned seed)
{
    Bars bars = random_bars(count, seed);
    BarFile file;
    for (int i = count - 1; i >= 0; i--) {
        size_t k = (size_t)i;
        file.stamp.push_back(bars.stamp[k]);
        file.open.push_back(k + 1 < (size_t)count ? bars.entry[k + 1] : 1.3);
        file.high.push_back(bars.high[k]);
        file.low.push_back(bars.low[k]);
        file.close.push_back(bars.entry[k]);
    }
    file.has_time = true;
    return file;
}

void write_bar_csv(const BarFile &bars, const std::string &path)
{
    FILE *file = std::fopen(path.c_str(), "w");
    std::fprintf(file, "time,open,high,low,close\n");
    for (size_t k = 0; k < bars.stamp.size(); k++)
        std::fprintf(file, "%.0f,%.17g,%.17g,%.17g,%.17g\n", bars.stamp[k], bars.open[k],
                     bars.high[k], bars.low[k], bars.close[k]);
    std::fclose(file);
}
