// A failure after the input was accepted: a library run or an output file
// (exit status 1).
#ifndef BARSVM_TOOL_RUN_FAILURE_H
#define BARSVM_TOOL_RUN_FAILURE_H

#include <stdexcept>

struct RunFailure : std::runtime_error {
    using std::runtime_error::runtime_error;
};

#endif
