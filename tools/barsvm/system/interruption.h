// What ends the tool from outside while it has work under way: SIGINT,
// SIGTERM and SIGHUP on Linux, Ctrl-C, Ctrl-Break and closing the console
// on Windows.  Its worker processes are ended first and its work folders
// removed, then the tool ends as the signal would have ended it.  A kill
// that runs no code (SIGKILL, TerminateProcess) still ends the workers:
// they die with the tool (system/processes.h).
#ifndef BARSVM_TOOL_SYSTEM_INTERRUPTION_H
#define BARSVM_TOOL_SYSTEM_INTERRUPTION_H

#include <string>

// The folders removed on an interruption; the first call starts the
// handling of interruptions, for the rest of the process.
void add_work_folder(const std::string &path);
void remove_work_folder(const std::string &path);

#ifdef _WIN32
// The job object of the running workers, ended on an interruption.
void set_worker_job(void *job);
#else
// The process group of the running workers (0: none), ended on an
// interruption.
void set_worker_group(int group);
#endif

#endif
