// How the tool fails: the exit codes, and the two exceptions that carry a
// failure's one line to main.
#ifndef BARSVM_TOOL_CLI_ERRORS_H
#define BARSVM_TOOL_CLI_ERRORS_H

#include <stdexcept>
#include <string>

// 0 done; 1 a run of the library, an output file or the tool itself failed;
// 2 a bad command line or bad input, and nothing is written.
enum { EXIT_DONE = 0, EXIT_RUN_FAILED = 1, EXIT_BAD_INPUT = 2 };

// A refused input: one line naming the file, line and column, exit status 2.
struct InputError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// A failure after the input was accepted: a library run, a job or an output
// file, exit status 1.
struct RunFailure : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// "FILE:LINE:COLUMN: message"; a line or column of 0 is left out.
InputError input_error(const std::string &file, long line, long column, const std::string &message);

#endif
