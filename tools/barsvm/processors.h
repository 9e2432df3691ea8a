// The processors that this process may run on, the one operating-system
// call of the tool's work (Linux and Windows branches in processors.cpp).
#ifndef BARSVM_TOOL_PROCESSORS_H
#define BARSVM_TOOL_PROCESSORS_H

// The processors of the process's affinity, not all the machine's; at
// least 1.
int usable_processors();

#endif
