/*
 * Hands libsvm's loader the input of the calling thread's record instead of a file opened by name.
 */
#include "model/libsvm_stdio.h"

#include "model/libsvm_record.h"

#include <stddef.h>

char *libsvm_setlocale(int, const char *)
{
    return NULL;
}

FILE *libsvm_fopen(const char *name, const char *mode)
{
    if (mode[0] != 'r')
        return fopen(name, mode);
    struct libsvm_record *record = libsvm_record_current();
    return record != NULL ? record->input : NULL;
}

int libsvm_fclose(FILE *file)
{
    struct libsvm_record *record = libsvm_record_current();
    // Closing it here would make the caller's own fclose a second one.
    if (record != NULL && file == record->input)
        return 0;
    return fclose(file);
}
