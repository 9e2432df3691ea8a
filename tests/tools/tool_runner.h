// Runs the built barsvm tool as a user would, capturing what it prints.
#ifndef BARSVM_TESTS_TOOL_RUNNER_H
#define BARSVM_TESTS_TOOL_RUNNER_H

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

#endif
