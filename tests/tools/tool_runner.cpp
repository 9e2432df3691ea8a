#include "tool_runner.h"

#include "test_support.h"

#include <cstdio>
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
