/* This test program started again as a child process with other
   arguments, on POSIX through posix_spawn and on Windows (and under Wine)
   through CreateProcess, for the programs that run the library in several
   processes at once. */
#ifndef BARSVM_TESTS_CHILD_PROCESS_H
#define BARSVM_TESTS_CHILD_PROCESS_H

#ifdef _WIN32
#include <windows.h>
typedef HANDLE child;
#else
#include <sys/types.h>
typedef pid_t child;
#endif

/* The exit status of a child that was killed (SIGKILL) or that ended
   itself with TerminateProcess and this code. */
enum { CHILD_KILLED = 137 };

/* Names the program to start again: main's argv[0]. */
void child_program_set(const char *argv0);

/* Starts the program with arguments, words separated by single spaces,
   none of them quoted.  0, or -1 when it could not be started. */
int child_start(child *process, const char *arguments);

/* Waits for the child and returns its exit status: CHILD_KILLED for one
   that was killed, 1 for any other end that is not an exit. */
int child_wait(child process);

#endif
