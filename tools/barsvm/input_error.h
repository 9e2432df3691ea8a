// A refused input: one line naming the file, line and column, exit status 2.
#ifndef BARSVM_TOOL_INPUT_ERROR_H
#define BARSVM_TOOL_INPUT_ERROR_H

#include <stdexcept>
#include <string>

struct InputError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// "FILE:LINE:COLUMN: message"; a line or column of 0 is left out.
InputError input_error(const std::string &file, long line, long column, const std::string &message);

#endif
