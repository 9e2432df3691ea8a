// The tool's own output, libsvm's progress lines and the progress line.
#ifndef BARSVM_TOOL_CONSOLE_H
#define BARSVM_TOOL_CONSOLE_H

#include <chrono>
#include <cstdio>
#include <string>

// Where the tool prints its results.  Unless `verbose`, descriptor 1 then
// points at /dev/null for the rest of the process, so that libsvm's
// training lines (printed on standard output) are dropped, and the result
// is a stream on a duplicate of the original standard output.  With
// `verbose`, stdout itself.
FILE *open_tool_output(bool verbose);

// "label: done/total, time left" on stderr, rewritten in place, when stderr
// is a terminal; silent otherwise.
class Progress {
  public:
    explicit Progress(std::string label);
    ~Progress();
    void update(int done, int total);

  private:
    std::string label_;
    bool shown_ = false;
    bool enabled_;
    std::chrono::steady_clock::time_point start_;
};

#endif
