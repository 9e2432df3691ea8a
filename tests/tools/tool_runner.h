// Runs the built barsvm tool as a user would, capturing what it prints.
#ifndef BARSVM_TESTS_TOOL_RUNNER_H
#define BARSVM_TESTS_TOOL_RUNNER_H

#include "input/bar_file.h"

#include <string>
#include <utility>
#include <vector>

struct ToolRun {
    int status;  // the exit status, or -1 when the tool did not exit normally
    std::string out, err;
};

// `arguments` is passed through the shell (on Windows, the command line):
// quote paths with quoted().
ToolRun run_tool(const std::string &arguments, const std::string &scratch_folder);
std::string quoted(const std::string &text);
std::string fixture(const std::string &name);

// A run of the tool left going, watched and ended from outside; the
// arguments go to it as they are, without a shell, and `program` is the
// tool (BARSVM_TOOL_PATH) or a copy of it.  With sigchld_ignored (Linux) it
// starts with SIGCHLD ignored, as some parents leave it.
struct RunningTool {
    long id = 0;             // 0 once finished
    void *handle = nullptr;  // Windows: the process
    std::string out, err;    // the files of its standard streams

    RunningTool() = default;
    RunningTool(RunningTool &&other) noexcept { *this = std::move(other); }
    RunningTool &operator=(RunningTool &&other) noexcept;
    // A run that a failed test left going is killed and waited for; its
    // workers end with it.
    ~RunningTool();
};
RunningTool start_tool(const std::string &program, const std::vector<std::string> &arguments,
                       const std::string &scratch_folder, bool sigchld_ignored = false);
// Waits for its end and reads what it printed.
ToolRun finish_tool(RunningTool &run);
// The processes that it started and that still run.
std::vector<long> children_of(long id);
bool still_running(long id);
// Ends a process at once (SIGKILL, TerminateProcess), or on Linux with
// SIGTERM, as `kill` does.
void kill_process(long id);
#ifndef _WIN32
void terminate_process(long id);
// The command line of a running process, its arguments apart.
std::vector<std::string> command_line_of(long id);
#endif

// The support library's seeded random walk (prices around 1.3, one bar a
// minute) as a bar file, oldest first, each bar opening at the close before.
BarFile random_walk_file(int count, unsigned seed);
// The same written as a CSV file that the tool reads.
void write_bar_csv(const BarFile &bars, const std::string &path);
// An FX quote's hourly bars as a CSV file: the random walk's prices around
// 1.3 with four decimals, one bar an hour from Monday to Friday, each bar
// opening at the close before, dates as "YYYY-MM-DD HH:MM".
void write_fx_hourly_csv(int count, unsigned seed, const std::string &path);

#endif
