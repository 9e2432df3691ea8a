/*
 * Runs the built tool as a separate process and gives the tests its exit status and output. Both
 * streams go to the files .stdout and .stderr in the scratch folder, which are read and removed
 * once the process has ended, so two runs at a time need two folders. run_tool does all this in
 * one call; start_tool returns while the tool runs, and its RunningTool must go to finish_tool or
 * be destroyed, which kills the process. In between, tests can look up, list and kill processes by
 * id, through the Windows API or through signals and /proc. The last functions make random-walk
 * bars and write them as CSV input.
 */
#include "tool_runner.h"

#include "system/processes.h"
#include "test_support.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#ifdef _WIN32
#include <windows.h>
#include <tlhelp32.h>
#else
#include <csignal>
#include <dirent.h>
#include <fcntl.h>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>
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

// The test program runs in the system's code page; the tool, by its
// manifest, in UTF-8, which is how the tests write their paths.
std::wstring wide(const std::string &text)
{
    // The first call measures and the second converts. Passing the length leaves the terminator
    // out of the count; the wstring adds its own.
    int length = MultiByteToWideChar(CP_UTF8, 0, text.data(), (int)text.size(), nullptr, 0);
    std::wstring out((size_t)length, L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), (int)text.size(), out.data(), length);
    return out;
}

// Starts `command` with its standard output and error into the files
// `out` and `err`; returns the process, or null.
HANDLE start_into(const std::string &command, const std::string &out, const std::string &err)
{
    // The child can use these files because the handles are inheritable and CreateProcessW is told
    // to pass them on; both are needed.
    SECURITY_ATTRIBUTES inherited{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    auto open = [&](const std::string &path, DWORD access, DWORD creation) {
        return CreateFileW(wide(path).c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE,
                           &inherited, creation, FILE_ATTRIBUTE_NORMAL, nullptr);
    };
    STARTUPINFOW start{};
    start.cb = sizeof start;
    start.dwFlags = STARTF_USESTDHANDLES;
    start.hStdInput = open("NUL", GENERIC_READ, OPEN_EXISTING);
    start.hStdOutput = open(out, GENERIC_WRITE, CREATE_ALWAYS);
    start.hStdError = open(err, GENERIC_WRITE, CREATE_ALWAYS);
    // CreateProcessW may write into its command line, so it gets a buffer of its own.
    std::wstring line = wide(command);
    PROCESS_INFORMATION process{};
    BOOL started = CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE, 0, nullptr,
                                  nullptr, &start, &process);
    // The child has its own copies. Left open here, these would keep the output files from being
    // removed, as they are not shared for deletion.
    for (HANDLE handle : {start.hStdInput, start.hStdOutput, start.hStdError})
        CloseHandle(handle);
    if (!started)
        return nullptr;
    CloseHandle(process.hThread);
    return process.hProcess;
}

// Takes over the handle and closes it. The status is -1 for a null process or an exit code that
// can't be read.
int wait_for(HANDLE process)
{
    int status = -1;
    if (process != nullptr) {
        WaitForSingleObject(process, INFINITE);
        DWORD code;
        if (GetExitCodeProcess(process, &code))
            status = (int)code;
        CloseHandle(process);
    }
    return status;
}

int run_into(const std::string &arguments, const std::string &out, const std::string &err)
{
    // The arguments are added as they stand, so the caller must already have quoted them.
    return wait_for(start_into(quoted(BARSVM_TOOL_PATH) + " " + arguments, out, err));
}

}  // namespace

RunningTool start_tool(const std::string &program, const std::vector<std::string> &arguments,
                       const std::string &scratch_folder, bool)
{
    RunningTool run;
    run.out = scratch_folder + "/.stdout";
    run.err = scratch_folder + "/.stderr";
    std::string command = quoted(program);
    for (const std::string &argument : arguments)
        command += " " + quoted(argument);
    run.handle = start_into(command, run.out, run.err);
    // An id of 0 marks a run that did not start: finish_tool then reports -1 and the destructor
    // does nothing.
    run.id = run.handle != nullptr ? (long)GetProcessId(run.handle) : 0;
    return run;
}

std::vector<long> children_of(long id)
{
    std::vector<long> children;
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    PROCESSENTRY32 entry{};
    // Process32First fails unless the size is set beforehand.
    entry.dwSize = sizeof entry;
    for (BOOL more = Process32First(snapshot, &entry); more; more = Process32Next(snapshot, &entry))
        if ((long)entry.th32ParentProcessID == id && still_running((long)entry.th32ProcessID))
            children.push_back((long)entry.th32ProcessID);
    CloseHandle(snapshot);
    return children;
}

bool still_running(long id)
{
    HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, (DWORD)id);
    DWORD code = 0;
    // Opening the process is not proof enough: an ended one can still be opened while someone
    // holds a handle to it.
    bool running = process != nullptr && GetExitCodeProcess(process, &code) && code == STILL_ACTIVE;
    if (process != nullptr)
        CloseHandle(process);
    return running;
}

void kill_process(long id)
{
    HANDLE process = OpenProcess(PROCESS_TERMINATE, FALSE, (DWORD)id);
    if (process != nullptr) {
        TerminateProcess(process, 9);
        CloseHandle(process);
    }
}

#else

std::string quoted(const std::string &text)
{
    // Within single quotes the shell leaves everything alone but the quote itself, which is
    // written by closing, adding an escaped quote and opening again: it's becomes 'it'\''s'.
    std::string out = "'";
    for (char c : text)
        out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

namespace {

// Under the sanitizers the leak check leaves out fontconfig's caches.
std::string leak_options()
{
    return "suppressions=" + fixture("../lsan.supp");
}

int run_into(const std::string &arguments, const std::string &out, const std::string &err)
{
    // The shell splits `arguments`, so paths in it must come through quoted(). The setting in
    // front holds for this one command.
    std::string command = "LSAN_OPTIONS=" + quoted(leak_options()) + " " +
                          quoted(BARSVM_TOOL_PATH) + " " + arguments + " >" + quoted(out) + " 2>" +
                          quoted(err) + " </dev/null";
    int raw = std::system(command.c_str());
    return raw != -1 && WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
}

// A file of /proc/ID, empty once the process is gone (its files then fail
// to read, which a stream would throw for).
std::string proc_file(long id, const char *name)
{
    std::string text, path = "/proc/" + std::to_string(id) + "/" + name;
    if (FILE *file = std::fopen(path.c_str(), "rb")) {
        char buffer[4096];
        for (size_t got; (got = std::fread(buffer, 1, sizeof buffer, file)) > 0;)
            text.append(buffer, got);
        std::fclose(file);
    }
    return text;
}

// The fields of /proc/ID/stat after the command's name: state, parent, ...
std::vector<std::string> stat_fields(long id)
{
    const std::string text = proc_file(id, "stat");
    std::vector<std::string> fields;
    // The name stands in parentheses and may itself hold spaces or ")", so the last ")" ends it:
    // "12 (a) b) S 7" gives "S", "7". The loop runs one step past the text to store the last
    // field. An empty text therefore gives one empty field, which still_running has to check for.
    size_t at = text.rfind(')');
    std::string field;
    for (size_t k = at == std::string::npos ? text.size() : at + 2; k <= text.size(); k++)
        if (k == text.size() || text[k] == ' ') {
            fields.push_back(field);
            field.clear();
        } else {
            field += text[k];
        }
    return fields;
}

}  // namespace

RunningTool start_tool(const std::string &program, const std::vector<std::string> &arguments,
                       const std::string &scratch_folder, bool sigchld_ignored)
{
    RunningTool run;
    run.out = scratch_folder + "/.stdout";
    run.err = scratch_folder + "/.stderr";
    // The pointers borrow the caller's strings, which live until execv has copied them; the null
    // pointer added below ends the list.
    std::vector<char *> argv{const_cast<char *>(program.c_str())};
    for (const std::string &argument : arguments)
        argv.push_back(const_cast<char *>(argument.c_str()));
    argv.push_back(nullptr);
    const std::string leaks = leak_options();
    pid_t pid = fork();
    if (pid == 0) {
        int out = open(run.out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        int err = open(run.err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        int in = open("/dev/null", O_RDONLY);
        dup2(in, 0);
        dup2(out, 1);
        dup2(err, 2);
        setenv("LSAN_OPTIONS", leaks.c_str(), 1);
        // An ignored signal stays ignored across execv, so the tool itself starts with SIGCHLD
        // ignored.
        if (sigchld_ignored)
            signal(SIGCHLD, SIG_IGN);
        execv(argv[0], argv.data());
        // Reached if execv fails. _exit skips the exit handlers and the buffered output that the
        // child copied from the test program.
        _exit(127);
    }
    run.id = pid;
    return run;
}

std::vector<long> children_of(long id)
{
    std::vector<long> children;
    DIR *processes = opendir("/proc");
    while (dirent *entry = processes != nullptr ? readdir(processes) : nullptr) {
        // Names that are not numbers, such as "self", give 0 and are passed over. A process may
        // end before its stat is read, hence the check on the number of fields.
        long child = std::atol(entry->d_name);
        const std::vector<std::string> fields =
            child > 0 ? stat_fields(child) : std::vector<std::string>();
        if (fields.size() > 1 && fields[0] != "Z" && fields[0] != "X" &&
            std::atol(fields[1].c_str()) == id)
            children.push_back(child);
    }
    if (processes != nullptr)
        closedir(processes);
    return children;
}

bool still_running(long id)
{
    std::vector<std::string> fields = stat_fields(id);
    return !fields.empty() && !fields[0].empty() && fields[0] != "Z" && fields[0] != "X";
}

void kill_process(long id)
{
    kill((pid_t)id, SIGKILL);
}

void terminate_process(long id)
{
    kill((pid_t)id, SIGTERM);
}

std::vector<std::string> command_line_of(long id)
{
    std::istringstream in(proc_file(id, "cmdline"));
    std::vector<std::string> arguments;
    std::string argument;
    // Each argument in cmdline ends with a zero byte, so empty arguments are kept.
    while (std::getline(in, argument, '\0'))
        arguments.push_back(argument);
    return arguments;
}

#endif

namespace {

int wait_for_tool(RunningTool &run)
{
#ifdef _WIN32
    int status = wait_for(static_cast<HANDLE>(run.handle));
    run.handle = nullptr;
#else
    int raw = 0;
    int status =
        waitpid((pid_t)run.id, &raw, 0) == run.id && WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
#endif
    // Once waited for, the id may go to another process; 0 keeps the destructor from killing that
    // one.
    run.id = 0;
    return status;
}

}  // namespace

RunningTool &RunningTool::operator=(RunningTool &&other) noexcept
{
    // Swapping hands the process held so far to `other`, whose destructor ends it.
    std::swap(id, other.id);
    std::swap(handle, other.handle);
    std::swap(out, other.out);
    std::swap(err, other.err);
    return *this;
}

RunningTool::~RunningTool()
{
    if (id == 0)
        return;
    kill_process(id);
    // Waiting after the kill collects the process, which would otherwise stay as a zombie or an
    // open handle.
    wait_for_tool(*this);
}

ToolRun finish_tool(RunningTool &run)
{
    ToolRun result;
    // The wait comes before the reading so that the output is complete.
    result.status = run.id != 0 ? wait_for_tool(run) : -1;
    result.out = read_text_file(run.out);
    result.err = read_text_file(run.err);
    std::remove(run.out.c_str());
    std::remove(run.err.c_str());
    return result;
}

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
    // The walk has its newest bar at index 0 and a BarFile its oldest, so this counts down. A bar
    // opens at the close of the bar before it, k + 1; the oldest has none and opens at 1.3.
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
    // Seventeen significant digits bring back the same double when read, so no price changes on
    // its way through the file.
    for (size_t k = 0; k < bars.stamp.size(); k++)
        std::fprintf(file, "%.0f,%.17g,%.17g,%.17g,%.17g\n", bars.stamp[k], bars.open[k],
                     bars.high[k], bars.low[k], bars.close[k]);
    std::fclose(file);
}

void write_fx_hourly_csv(int count, unsigned seed, const std::string &path)
{
    const BarFile walk = random_walk_file(count, seed);
    auto quote = [](double price) { return std::round(price * 1e4) / 1e4; };
    FILE *file = std::fopen(path.c_str(), "w");
    std::fprintf(file, "Date,Open,High,Low,Close\n");
    // From Monday 2024-01-01 00:00 UTC, weekends left out.
    double stamp = 1704067200.0;
    for (size_t k = 0; k < walk.stamp.size(); k++) {
        // Adding 3 makes Monday 0 and Saturday 5. After Friday 23:00 the stamp moves on 48 hours
        // to Monday 00:00. The walk's own stamps are not used.
        while ((long long)(stamp / 86400.0 + 3) % 7 >= 5)  // 1970-01-01 was a Thursday
            stamp += 3600.0;
        std::fprintf(file, "%s,%.4f,%.4f,%.4f,%.4f\n", format_stamp(stamp, true).c_str(),
                     quote(walk.open[k]), quote(walk.high[k]), quote(walk.low[k]),
                     quote(walk.close[k]));
        stamp += 3600.0;
    }
    std::fclose(file);
}
