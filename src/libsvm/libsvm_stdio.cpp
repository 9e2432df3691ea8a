#include "libsvm/libsvm_stdio.h"

#include <stddef.h>
#include <string.h>

namespace {

thread_local FILE *current_input = nullptr;
/* Where the thread's strtok goes on. */
thread_local char *strtok_rest = nullptr;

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

/* As the C standard describes strtok: the token after any delimiters, cut
   off at the next delimiter, and the rest kept for a null text. */
char *libsvm_strtok(char *text, const char *delimiters)
{
    if (text == NULL)
        text = strtok_rest;
    if (text == NULL)
        return NULL;
    text += strspn(text, delimiters);
    if (*text == '\0') {
        strtok_rest = text;
        return NULL;
    }
    char *end = text + strcspn(text, delimiters);
    strtok_rest = *end != '\0' ? end + 1 : end;
    *end = '\0';
    return text;
}
