#include "libsvm/libsvm_stdio.h"

#include <stddef.h>

namespace {

thread_local FILE *current_input = nullptr;

}  // namespace

FILE *libsvm_input_set(FILE *input)
{
    FILE *before = current_input;
    current_input = input;
    return before;
}

char *libsvm_setlocale(int, const char *)
{
    return NULL;
}

FILE *libsvm_fopen(const char *name, const char *mode)
{
    if (mode[0] != 'r')
        return fopen(name, mode);
    return current_input;
}

int libsvm_fclose(FILE *file)
{
    if (file != NULL && file == current_input)
        return 0;
    return fclose(file);
}
