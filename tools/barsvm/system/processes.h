// Worker processes, started together, watched together and ended
// together: on Linux in a process group of their own whose members die
// with the tool (a parent-death signal), on Windows in a job object that
// ends them when the tool's last handle to it closes, however the tool
// ends.
#ifndef BARSVM_TOOL_SYSTEM_PROCESSES_H
#define BARSVM_TOOL_SYSTEM_PROCESSES_H

#include <functional>
#include <string>
#include <vector>

// The path of the running executable, or "" when it cannot be told.
std::string own_executable();

// The processors this process may run on: its affinity mask (taskset, a
// cpuset, a job object), else every processor of the machine; at least 1.
int usable_processors();

#ifdef _WIN32
// One argument of a Windows command line as the C runtime splits it: as it
// stands when it holds no space or quote, else in double quotes with a
// quote inside as \" and the backslashes before a quote doubled.
std::string quoted_argument(const std::string &argument);
#endif

// Which process failed (-1: none), and how: "exited with status 1 (the
// line above says why)", "was ended by signal 9 (Killed)", "could not be
// started: ..." (127, from the child, on Linux: its program would not run).
struct ProcessFailure {
    int index = -1;
    std::string cause;
};

// "exited with status N", and where N is the tool's own status for a
// failure, which a worker explains on stderr, "(the line above says why)".
std::string exit_cause(int status);

// Starts one process per command line (the program first) with the
// standard streams of this one and waits until every one has exited with
// 0, calling waiting() about five times a second.  The first that does not
// ends the others at once.
ProcessFailure run_processes(const std::vector<std::vector<std::string>> &commands,
                             const std::function<void()> &waiting);

#endif
