// The tool's own output, libsvm's progress lines and the progress line.
#ifndef BARSVM_TOOL_OUTPUT_CONSOLE_H
#define BARSVM_TOOL_OUTPUT_CONSOLE_H

#include <chrono>
#include <cstdio>
#include <string>

// Where the tool prints its text.  Unless `verbose`, descriptor 1 then
// points at /dev/null for the rest of the process, so that libsvm's
// training lines (printed on standard output) are dropped, and the text
// goes to a stream on a duplicate of the original standard output.  With
// `verbose`, stdout itself.  When `stdout_taken` (an output file is "-"),
// the text goes to stderr instead, and with `verbose` libsvm's lines too,
// so that standard output holds that file alone.
FILE *open_tool_output(bool verbose, bool stdout_taken);

// The original standard output, where an output file named "-" goes.
FILE *tool_standard_output();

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
