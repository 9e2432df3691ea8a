/*
 * Runs a set of worker processes inside one Windows job object and reports the first that fails.
 * run_processes makes the job, has start put each process into it, then polls their handles until
 * none is left or one has ended with a nonzero status. Success and failure in that loop leave by
 * the same path: the job is terminated, the remaining handles are waited for and closed, and the
 * job is withdrawn from the interruption handling before its handle closes.
 */
#include "system/processes.h"

#include "system/interruption.h"

#include <cstdio>
#include <windows.h>

int usable_processors()
{
    DWORD_PTR process = 0, system = 0;
    int count = 0;
    // Each round clears the lowest set bit, so the mask 1011 takes three rounds and counts 3. A
    // mask of 0 falls through to the machine's processor count.
    if (GetProcessAffinityMask(GetCurrentProcess(), &process, &system))
        for (; process != 0; process &= process - 1)
            count++;
    if (count > 0)
        return count;
    SYSTEM_INFO info;
    GetSystemInfo(&info);
    return info.dwNumberOfProcessors > 0 ? (int)info.dwNumberOfProcessors : 1;
}

std::string quoted_argument(const std::string &argument)
{
    // An empty argument is quoted too, since unquoted it would vanish from the command line.
    if (!argument.empty() && argument.find_first_of(" \t\n\v\"") == std::string::npos)
        return argument;
    std::string out = "\"";
    size_t backslashes = 0;
    for (char c : argument) {
        if (c == '\\') {
            backslashes++;
            continue;
        }
        // Backslashes are held back until the next character shows whether they need doubling: one
        // before a quote becomes three and the quote, one before a letter stays one.
        out.append(c == '"' ? 2 * backslashes + 1 : backslashes, '\\');
        backslashes = 0;
        out += c;
    }
    // The closing quote follows, so trailing backslashes are doubled or they would escape it.
    out.append(2 * backslashes, '\\');
    return out + "\"";
}

namespace {

std::string cause_of(DWORD status)
{
    // Statuses from 0xC0000000 up are NTSTATUS errors, such as 0xC0000005 for an access violation.
    if (status < 0xC0000000u)
        return exit_cause((int)status);
    char text[64];
    std::snprintf(text, sizeof text, "was ended by exception 0x%08lx", (unsigned long)status);
    return text;
}

// A job object that ends its processes when its last handle closes: when
// the tool ends, however it ends.
HANDLE new_job()
{
    HANDLE job = CreateJobObjectA(nullptr, nullptr);
    JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
    limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
    if (job != nullptr &&
        !SetInformationJobObject(job, JobObjectExtendedLimitInformation, &limits, sizeof limits)) {
        CloseHandle(job);
        job = nullptr;
    }
    return job;
}

// Started suspended, so that it is in the job before it runs.
HANDLE start(const std::vector<std::string> &command, HANDLE job, std::string &failure)
{
    std::string line;
    for (const std::string &argument : command)
        line += (line.empty() ? "" : " ") + quoted_argument(argument);
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!CreateProcessA(command[0].c_str(), line.data(), nullptr, nullptr, FALSE,
                        CREATE_SUSPENDED, nullptr, nullptr, &startup, &process)) {
        failure = "could not be started (error " + std::to_string(GetLastError()) + ")";
        return nullptr;
    }
    // A process that could not join is still suspended and outside the job, so ending the job
    // would not reach it; it is terminated here.
    if (!AssignProcessToJobObject(job, process.hProcess)) {
        failure = "could not be put in the job object (error " + std::to_string(GetLastError()) +
                  ")";
        TerminateProcess(process.hProcess, 1);
        CloseHandle(process.hThread);
        CloseHandle(process.hProcess);
        return nullptr;
    }
    ResumeThread(process.hThread);
    CloseHandle(process.hThread);
    return process.hProcess;
}

}  // namespace

std::string own_executable()
{
    char path[MAX_PATH * 4];
    DWORD length = GetModuleFileNameA(nullptr, path, sizeof path);
    // A length equal to the buffer size means that the path was cut short.
    return length > 0 && length < sizeof path ? std::string(path, length) : "";
}

ProcessFailure run_processes(const std::vector<std::vector<std::string>> &commands,
                             const std::function<void()> &waiting)
{
    ProcessFailure failure;
    HANDLE job = new_job();
    if (job == nullptr)
        return {0, "could not be started: no job object (error " +
                       std::to_string(GetLastError()) + ")"};
    set_worker_job(job);
    std::vector<HANDLE> running;
    std::vector<int> index_of;
    for (size_t k = 0; k < commands.size() && failure.index < 0; k++) {
        HANDLE process = start(commands[k], job, failure.cause);
        if (process == nullptr)
            failure.index = (int)k;
        else {
            running.push_back(process);
            index_of.push_back((int)k);
        }
    }
    for (int tick = 1; failure.index < 0 && !running.empty(); tick++) {
        DWORD woken = WaitForMultipleObjects((DWORD)running.size(), running.data(), FALSE, 10);
        if (woken >= WAIT_OBJECT_0 && woken < WAIT_OBJECT_0 + running.size()) {
            size_t at = woken - WAIT_OBJECT_0;
            // Stays 1, a failure, if the status cannot be read.
            DWORD status = 1;
            GetExitCodeProcess(running[at], &status);
            if (status != 0)
                failure = {index_of[at], cause_of(status)};
            CloseHandle(running[at]);
            // Both lists lose the same entry, so index_of[at] still names the command of
            // running[at].
            running.erase(running.begin() + (std::ptrdiff_t)at);
            index_of.erase(index_of.begin() + (std::ptrdiff_t)at);
        } else if (tick % 20 == 0) {
            waiting();
        }
    }
    TerminateJobObject(job, 1);
    // Termination does not wait for the processes to be gone, so each is waited for before
    // returning.
    for (HANDLE process : running) {
        WaitForSingleObject(process, INFINITE);
        CloseHandle(process);
    }
    set_worker_job(nullptr);
    CloseHandle(job);
    return failure;
}
