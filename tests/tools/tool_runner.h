// Runs the built barsvm tool as a user would, capturing what it prints.
#ifndef BARSVM_TESTS_TOOL_RUNNER_H
#define BARSVM_TESTS_TOOL_RUNNER_H

#include "input/bar_file.h"

#include <string>

struct ToolRun {
    int status;  // the exit status, or -1 when the tool did not exit normally
    std::string out, err;
};

// `arguments` is passed through the shell (on Windows, the command line):
// quote paths with quoted().
ToolRun run_tool(const std::string &arguments, const std::string &scratch_folder);
std::string quoted(const std::string &text);
std::string fixture(const std::string &name);

// The support library's seeded random walk (prices around 1.3, one bar a
// minute) as a bar file, oldest first, each bar opening at the close before.
BarFile random_walk_file(int count, unsigned seed);
// The same written as a CSV file that the tool reads.
void write_bar_csv(const BarFile &bars, const std::string &path);

#endif
