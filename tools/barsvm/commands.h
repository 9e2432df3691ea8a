// The barsvm command line: train, predict, evaluate and tune.
#ifndef BARSVM_TOOL_COMMANDS_H
#define BARSVM_TOOL_COMMANDS_H

// Exit status: 0 done, 1 a run of the library or an output file failed,
// 2 a bad command line or bad input (nothing is written then).
int barsvm_main(int argc, char **argv);

#endif
