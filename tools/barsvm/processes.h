// The operating system's part of running work in parallel, in one file
// with a Linux (POSIX) and a Windows branch: the processors this process
// may use, its own executable, and child processes of it.
#ifndef BARSVM_TOOL_PROCESSES_H
#define BARSVM_TOOL_PROCESSES_H

#include <functional>
#include <string>
#include <vector>

// The processors of the process's affinity, not all the machine's; at
// least 1.
int usable_processors();

// The path of the running executable, or "" when it cannot be told.
std::string own_executable();

#if defined(_WIN32)
// One argument of a Windows command line as the C runtime splits it: as it
// stands when it holds no space or quote, else in double quotes with a
// quote inside as \" and the backslashes before a quote doubled.
std::string quoted_argument(const std::string &argument);
#endif

// Starts one process per command line (the program first), all at once,
// with the standard streams of this one, and waits for all of them,
// calling waiting() about five times a second meanwhile.
// Returns an empty string when every one exited with 0, else a line saying
// what went wrong.
std::string run_processes(const std::vector<std::vector<std::string>> &commands,
                          const std::function<void()> &waiting);

#endif
