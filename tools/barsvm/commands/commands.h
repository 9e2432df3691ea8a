// The four commands.  Each reads its input and checks it before anything
// is written, computes, and writes its text, JSON and chart; it returns
// the exit status or throws InputError or RunFailure (cli/errors.h).
#ifndef BARSVM_TOOL_COMMANDS_COMMANDS_H
#define BARSVM_TOOL_COMMANDS_COMMANDS_H

#include "cli/options.h"

int train_command(const Options &options);
int predict_command(const Options &options);
int evaluate_command(const Options &options);
int tune_command(const Options &options);

#endif
