/*
 * Runs child processes side by side and reports the first failure, with one branch for Windows and
 * one for POSIX systems. Each run_processes works in two passes: it starts the commands in order,
 * then waits for the started ones in that same order, polling so that the waiting callback gets
 * its turn. A failed start ends the first pass only, so children already running are still waited
 * for. The callback runs on the calling thread, and a slow one delays noticing that a child has
 * ended.
 */
#include "processes.h"

#include <chrono>
#include <thread>

#if defined(_WIN32)
#include <windows.h>
#else
#include <cerrno>
#include <cstring>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#if defined(__linux__)
#include <sched.h>
#endif
extern char **environ;
#endif

int usable_processors()
{
#if defined(_WIN32)
    DWORD_PTR process = 0, system = 0;
    if (GetProcessAffinityMask(GetCurrentProcess(), &process, &system) && process != 0) {
        int count = 0;
        // Each step clears the lowest set bit, so the loop runs once per processor: binary 1011
        // becomes 1010, 1000, then 0, which counts 3.
        for (; process != 0; process &= process - 1)
            count++;
        return count;
    }
#elif defined(__linux__)
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0)
        return CPU_COUNT(&set);
#endif
    // Reached when the affinity could not be read. The library may answer 0 for unknown, which
    // becomes 1 so that callers can divide work by the result.
    unsigned count = std::thread::hardware_concurrency();
    return count > 0 ? (int)count : 1;
}

#if defined(_WIN32)

std::string own_executable()
{
    char path[MAX_PATH + 1];
    DWORD length = GetModuleFileNameA(nullptr, path, sizeof path);
    // A path that does not fit is cut off and fills the buffer, so a length equal to its size
    // counts as unknown.
    return length > 0 && length < sizeof path ? std::string(path, length) : "";
}

std::string quoted_argument(const std::string &argument)
{
    // An empty argument must be quoted, or it would vanish from the command line. Backslashes
    // alone need no quotes, so C:\x passes unchanged.
    if (!argument.empty() && argument.find_first_of(" \t\n\v\"") == std::string::npos)
        return argument;
    std::string out = "\"";
    size_t backslashes = 0;
    for (char c : argument) {
        if (c == '\\') {
            backslashes++;
            continue;
        }
        // Backslashes are held back until the next character shows their meaning. Before a quote,
        // n of them become 2n + 1, the last one escaping the quote; before anything else they stay
        // n. So a\"b turns into a\\\"b inside the quotes.
        out.append(c == '"' ? 2 * backslashes + 1 : backslashes, '\\');
        backslashes = 0;
        out += c;
    }
    // Doubled because the closing quote follows; a single trailing backslash would escape it.
    out.append(2 * backslashes, '\\');
    return out + "\"";
}

std::string run_processes(const std::vector<std::vector<std::string>> &commands,
                          const std::function<void()> &waiting)
{
    std::vector<PROCESS_INFORMATION> started;
    std::string failure;
    for (const std::vector<std::string> &command : commands) {
        std::string line;
        for (const std::string &argument : command)
            line += (line.empty() ? "" : " ") + quoted_argument(argument);
        STARTUPINFOA startup{};
        startup.cb = sizeof startup;
        PROCESS_INFORMATION process{};
        if (!CreateProcessA(command[0].c_str(), line.data(), nullptr, nullptr, FALSE, 0, nullptr,
                            nullptr, &startup, &process)) {
            failure = "cannot start " + command[0] + " (error " +
                      std::to_string(GetLastError()) + ")";
            break;
        }
        // The thread handle is not needed for waiting; the process handle is kept and closed in
        // the second loop.
        CloseHandle(process.hThread);
        started.push_back(process);
    }
    for (PROCESS_INFORMATION &process : started) {
        // Starts as a failure, so that a status which cannot be fetched is not taken for success.
        DWORD status = 1;
        // As on Linux: the end seen within 10 ms, waiting() every 200 ms.
        for (int tick = 1; WaitForSingleObject(process.hProcess, 10) == WAIT_TIMEOUT; tick++)
            if (tick % 20 == 0)
                waiting();
        GetExitCodeProcess(process.hProcess, &status);
        CloseHandle(process.hProcess);
        // The first failure is kept, a failed start included, and later ones do not replace it.
        if (status != 0 && failure.empty())
            failure = "a worker process exited with status " + std::to_string(status);
    }
    return failure;
}

#else

std::string own_executable()
{
#if defined(__linux__)
    std::string path(4096, '\0');
    ssize_t length = readlink("/proc/self/exe", path.data(), path.size());
    // readlink adds no terminating null and cuts a long path silently, so a full buffer counts as
    // unknown.
    if (length > 0 && (size_t)length < path.size())
        return path.substr(0, (size_t)length);
#endif
    return "";
}

std::string run_processes(const std::vector<std::vector<std::string>> &commands,
                          const std::function<void()> &waiting)
{
    std::vector<pid_t> started;
    std::string failure;
    for (const std::vector<std::string> &command : commands) {
        std::vector<char *> argv;
        for (const std::string &argument : command)
            argv.push_back(const_cast<char *>(argument.c_str()));
        argv.push_back(nullptr);
        pid_t pid = 0;
        // posix_spawn returns its error code directly, so errno is not consulted.
        int error = posix_spawn(&pid, command[0].c_str(), nullptr, nullptr, argv.data(), environ);
        if (error != 0) {
            failure = "cannot start " + command[0] + ": " + std::strerror(error);
            break;
        }
        started.push_back(pid);
    }
    for (pid_t pid : started) {
        int status = 0;
        // Checked every 10 ms, so that the end of a short run is not
        // waited for long; waiting() every 200 ms.
        for (int tick = 1;; tick++) {
            // WNOHANG makes waitpid return 0 while the child still runs, which leads to the sleep
            // below.
            pid_t done = waitpid(pid, &status, WNOHANG);
            if (done == pid)
                break;
            // An interrupted call is simply tried again. After other errors the child's result
            // cannot be known, and -1 does not read as a normal exit, so the run counts as failed.
            if (done < 0 && errno != EINTR) {
                status = -1;
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            if (tick % 20 == 0)
                waiting();
        }
        if (!(WIFEXITED(status) && WEXITSTATUS(status) == 0) && failure.empty())
            failure = WIFEXITED(status)
                          ? "a worker process exited with status " +
                                std::to_string(WEXITSTATUS(status))
                          : "a worker process was ended by signal " +
                                std::to_string(WTERMSIG(status));
    }
    return failure;
}

#endif
