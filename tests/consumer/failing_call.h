/* For the consumer's test programs that replace the process's allocator:
   a call made with one allocation of the whole process failing, and its
   stderr kept. */
#ifndef BARSVM_TESTS_CONSUMER_FAILING_CALL_H
#define BARSVM_TESTS_CONSUMER_FAILING_CALL_H

#include <stddef.h>

/* The file that call_failing sends stderr to; set before the first call. */
extern char failing_call_stderr_file[1024];

/* Runs call(argument) with the process's allocation number `fail`, counted
   from the start of the call, failing (0: none) and stderr going to a file;
   writes what was printed to line and returns the call's result.  *reached
   tells whether the call made that allocation. */
int call_failing(int (*call)(void *), void *argument, long fail, char *line, size_t size,
                 int *reached);

/* The bytes of the file at path with a zero after them, to be freed, and
   their count in *length; null when it cannot be opened. */
char *file_read(const char *path, long *length);

#endif
