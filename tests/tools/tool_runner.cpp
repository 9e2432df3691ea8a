#include "tool_runner.h"

#include "test_support.h"

#include <cstdlib>
#include <sys/wait.h>

std::string quoted(const std::string &text)
{
    std::string out = "'";
    for (char c : text)
        out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

std::string fixture(const std::string &name)
{
    return std::string(BARSVM_TOOL_FIXTURES) + "/" + name;
}

ToolRun run_tool(const std::string &arguments, const std::string &scratch_folder)
{
    std::string out = scratch_folder + "/.stdout", err = scratch_folder + "/.stderr";
    // Under the sanitizers the leak check leaves out fontconfig's caches.
    std::string command = "LSAN_OPTIONS=suppressions=" + quoted(fixture("../lsan.supp")) + " " +
                          quoted(BARSVM_TOOL_PATH) + " " + arguments + " >" + quoted(out) + " 2>" +
                          quoted(err) + " </dev/null";
    int raw = std::system(command.c_str());
    ToolRun run;
    run.status = raw != -1 && WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    run.out = read_file(out);
    run.err = read_file(err);
    std::remove(out.c_str());
    std::remove(err.c_str());
    return run;
}
