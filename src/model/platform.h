/* What model files need from the operating system: the lock around libsvm's
   file functions, a private temporary file beside the model and the rename
   that puts it in place. */
#ifndef BARSVM_MODEL_PLATFORM_H
#define BARSVM_MODEL_PLATFORM_H

#include <stddef.h>

/* The process-wide lock of model_file.cpp; it needs no initialisation and
   is not recursive. */
void model_lock_acquire(void);
void model_lock_release(void);

/* Creates a new empty file in the folder of target, under a name that no
   other thread or process uses at the same time, and writes that name to
   name, a buffer of size characters.  Returns 0, or -1 when no such name
   fits or no file can be created. */
int temp_file_create(char *name, size_t size, const char *target);

/* The name of attempt number `attempt` of a thread's temporary file for
   target: the folder part of target followed by
   ".barsvm-<process>-<thread>-<attempt>.tmp" in hexadecimal.  Returns 0, or
   -1 when it does not fit in size characters. */
int temp_name_make(char *name, size_t size, const char *target, unsigned long process,
                   unsigned long thread, int attempt);

/* Renames source to target, replacing a file that target names.  Returns 0
   or -1. */
int file_replace(const char *source, const char *target);

#endif
