/* What the host programs count in their process and folders to see that
   the library left nothing behind: open descriptors or handles, and the
   temporary files that its writers left. */
#ifndef BARSVM_TESTS_PROCESS_COUNTS_H
#define BARSVM_TESTS_PROCESS_COUNTS_H

/* Open descriptors (Linux) or kernel handles (Windows) of the process; -1
   when they cannot be counted. */
int descriptors_open(void);

/* Calls visit (unless null) with the name of every temporary file of the
   library's writers in folder and returns their count; -1 when the folder
   cannot be read on POSIX. */
int temp_files(const char *folder, void (*visit)(const char *));

#endif
